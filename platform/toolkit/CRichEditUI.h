#pragma once
// A multi-line text input that can hold pictures. Pictures are inserted at the caret and
// count as one character each; the content is walked character by character.
#include "CLabelUI.h"

#include <vector>

class CRichEditUI : public CLabelUI {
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
  // False when the limit is reached or the picture does not load.
  bool InsertPicture(const std::wstring& file);
  bool InsertText(const std::wstring& text);
  int GetCaret() const { return m_nCaret; }
  void SetCaret(int position);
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

private:
  struct TPlaced {
    int x, y, w, h;
  };
  // Positions of every character at the current width; the extra last entry is the end.
  std::vector<TPlaced> Place();
  bool Room() const { return m_nMaxChar == 0 || GetCharCount() < m_nMaxChar; }
  void Changed();

  std::vector<TChar> m_content;
  int m_nCaret = 0;
  int m_nMaxChar = 0;
  int m_nScrollY = 0;
  bool m_bReadOnly = false;
  bool m_bWantReturn = false;
};
