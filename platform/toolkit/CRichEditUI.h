#pragma once
// A multi-line text input that can hold pictures. Pictures are inserted at the caret and
// count as one character each; the content is walked character by character. Selection,
// clipboard keys and mouse selection work as in CEditUI; copying takes the text only, since a
// picture has no text of its own.
#include "CLabelUI.h"
#include "IInputMethodUI.h"
#include "detail/CTextSelection.h"

#include <vector>

class CRichEditUI : public CLabelUI, public IInputMethodUI {
public:
  struct TChar {
    wchar_t ch = 0;        // 0 for a picture
    std::wstring picture;  // picture file name, as inserted
  };

  CRichEditUI();
  std::wstring GetClass() const override { return L"RichEdit"; }

  // Text without the pictures.
  std::wstring GetText() const override;
  // Replaces the whole content with text.
  void SetText(const std::wstring& text) override;
  int GetCharCount() const { return static_cast<int>(m_content.size()); }
  const TChar& GetCharAt(int index) const { return m_content.at(static_cast<size_t>(index)); }
  // Both replace the selection. A picture is not inserted (false) when the limit is reached or
  // it does not load; InsertText is false when nothing changed.
  bool InsertPicture(const std::wstring& file);
  bool InsertText(const std::wstring& text);
  int GetCaret() const { return m_sel.Caret(); }
  // Moves the caret and drops the selection.
  void SetCaret(int position);
  // In characters, pictures included; start <= end, equal when nothing is selected.
  void GetSel(int& start, int& end) const { m_sel.Range(start, end); }
  // The caret ends at `end`.
  void SetSel(int start, int end);
  void SelectAll() { SetSel(0, GetCharCount()); }
  // The selected text without its pictures.
  std::wstring GetSelText() const;
  // Selection colour, skin attribute "selectedbkcolor".
  void SetSelectedBkColor(DWORD color) { m_dwSelectedBkColor = color; }
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
  int GetMaxChar() const { return m_nMaxChar; }
  void SetMaxChar(int maxChar) { m_nMaxChar = maxChar < 0 ? 0 : maxChar; }
  // With want-return, Enter starts a new line; otherwise it sends "return".
  void SetWantReturn(bool want) { m_bWantReturn = want; }
  void Clear();

  bool IsTabStop() const override { return IsActive() && IsKeyboardEnabled(); }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintText(CRenderContext& rc) override;

  TInputMethodState GetInputMethodState() override;
  void SetPreedit(const std::wstring& text, int cursor, bool caretShown) override;

private:
  struct TPlaced {
    int x, y, w, h;
  };
  // Positions of every character of `content` at the current width; the extra last entry
  // is the end.
  std::vector<TPlaced> Place(const std::vector<TChar>& content);
  // The content as drawn, with the preedit at the caret, and the caret's place in it.
  std::vector<TChar> Shown(int& caret) const;
  RECT TextBox() const;
  // Scrolls the caret's line into view and returns the caret in window coordinates.
  RECT CaretRect(const std::vector<TPlaced>& placed, int caret);
  bool Room() const { return m_nMaxChar == 0 || GetCharCount() < m_nMaxChar; }
  void Changed();
  // Removes the selection without notifying; false when nothing was selected.
  bool EraseSelection();
  void MoveCaret(int position, bool extend);
  // Repaints and lets the input method follow the caret.
  void CaretMoved();
  void OnKeyDown(TEventUI& event);
  // Ctrl+A, C, X and V; false for other keys, which keep their meaning under Ctrl.
  bool OnControlKey(WPARAM key);
  bool CopySelection() const;
  int CaretFromPoint(POINT pt);
  // The content as text with U+FFFC standing for each picture, index for index.
  std::wstring Flat() const;

  std::vector<TChar> m_content;
  std::wstring m_sPreedit;  // being composed by an input method, not yet content
  int m_nPreeditCursor = 0;
  bool m_bPreeditCaret = true;
  CTextSelection m_sel;
  bool m_bDragging = false;
  DWORD m_dwSelectedBkColor = 0xFF99C9EF;
  int m_nMaxChar = 0;
  int m_nScrollY = 0;
  bool m_bReadOnly = false;
  bool m_bWantReturn = false;
};
