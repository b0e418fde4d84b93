#pragma once
// A one-line text input: caret, typing (including input-method text, which arrives as
// characters), password mode, read-only, a character limit; "textchanged" after each
// change and "return" on the Enter key. Selection by Shift with the arrows, Home and End, by
// mouse drag and by double-click on a word; Ctrl+A, Ctrl+C, Ctrl+X and Ctrl+V through the
// system clipboard. Password edits never copy or cut.
#include "CLabelUI.h"
#include "IInputMethodUI.h"
#include "detail/CTextSelection.h"

class CEditUI : public CLabelUI, public IInputMethodUI {
public:
  CEditUI();
  std::wstring GetClass() const override { return L"Edit"; }

  void SetText(const std::wstring& text) override;
  bool IsPasswordMode() const { return m_bPasswordMode; }
  void SetPasswordMode(bool password);
  bool IsReadOnly() const { return m_bReadOnly; }
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
  // 0: no limit. Counted in characters (code points).
  int GetMaxChar() const { return m_nMaxChar; }
  // Text already longer than a new limit is cut to it.
  void SetMaxChar(int maxChar);
  int GetCaret() const { return m_sel.Caret(); }
  // Moves the caret and drops the selection.
  void SetCaret(int position);
  // The selection runs from the anchor to the caret; start <= end, equal when nothing is selected.
  void GetSel(int& start, int& end) const { m_sel.Range(start, end); }
  // The caret ends at `end`.
  void SetSel(int start, int end);
  void SelectAll() { SetSel(0, static_cast<int>(m_sText.size())); }
  std::wstring GetSelText() const;
  // Shown in `prompttextcolor` while the box is empty (skin "prompttext").
  const std::wstring& GetPromptText() const { return m_sPromptText; }
  void SetPromptText(const std::wstring& text);
  void SetPromptTextColor(DWORD argb);
  // Selection colour, skin attribute "selectedbkcolor".
  void SetSelectedBkColor(DWORD color) { m_dwSelectedBkColor = color; }

  bool IsTabStop() const override { return IsActive() && IsKeyboardEnabled(); }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(CRenderContext& rc) override;
  void PaintText(CRenderContext& rc) override;

  TInputMethodState GetInputMethodState() override;
  void SetPreedit(const std::wstring& text, int cursor, bool caretShown) override;

protected:
  std::wstring DisplayText() const;
  // Replaces the selection (or inserts at the caret) within the limit; false when nothing changed.
  bool InsertText(const std::wstring& text);
  bool DeleteSelection();
  void MoveCaret(int position, bool extend);
  // Repaints and lets the input method follow the caret.
  void CaretMoved();
  void OnKeyDown(TEventUI& event);
  // Ctrl+A, C, X and V; false for other keys, which keep their meaning under Ctrl.
  bool OnControlKey(WPARAM key);
  bool CopySelection() const;
  int CaretFromPoint(POINT pt);
  int TextX(const std::wstring& shown, int index) const;
  // Scrolls the text sideways so that the caret (at `caret` in `shown`) stays inside a box
  // of `boxWidth`.
  void KeepCaretVisible(const std::wstring& shown, int caret, long boxWidth);
  RECT TextBox() const;
  // The text as drawn, with the preedit at the caret, and the caret's place in it.
  std::wstring ShownText(int& caret) const;
  // The caret's column, top and bottom in window coordinates; scrolls it into view first.
  RECT CaretRect();

  CTextSelection m_sel;
  bool m_bDragging = false;
  DWORD m_dwSelectedBkColor = 0xFF99C9EF;
  int m_nMaxChar = 255;
  bool m_bPasswordMode = false;
  bool m_bReadOnly = false;
  TImageSpec m_normalImage;
  TImageSpec m_hotImage;
  TImageSpec m_focusedImage;
  TImageSpec m_disabledImage;
  bool m_bHot = false;
  int m_nScrollX = 0;  // pixels of text hidden at the left
  std::wstring m_sPreedit;  // being composed by an input method, not yet text
  int m_nPreeditCursor = 0;
  bool m_bPreeditCaret = true;
  std::wstring m_sPromptText;
  DWORD m_dwPromptTextColor = 0xFFA0A0A0;
};
