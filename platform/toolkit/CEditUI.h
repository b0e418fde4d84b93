#pragma once
// A one-line text input: caret, typing (including input-method text, which arrives as
// characters), password mode, read-only, a character limit; "textchanged" after each
// change and "return" on the Enter key.
#include "CLabelUI.h"

class CEditUI : public CLabelUI {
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
  void SetMaxChar(int maxChar) { m_nMaxChar = maxChar < 0 ? 0 : maxChar; }
  int GetCaret() const { return m_nCaret; }
  void SetCaret(int position);

  bool IsTabStop() const override { return IsActive() && IsKeyboardEnabled(); }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(CRenderContext& rc) override;
  void PaintText(CRenderContext& rc) override;

protected:
  std::wstring DisplayText() const;
  // Inserts at the caret within the limit; false when nothing was inserted.
  bool InsertText(const std::wstring& text);
  int CaretFromPoint(POINT pt);

  int m_nCaret = 0;
  int m_nMaxChar = 255;
  bool m_bPasswordMode = false;
  bool m_bReadOnly = false;
  TImageSpec m_normalImage;
  TImageSpec m_hotImage;
  TImageSpec m_focusedImage;
  TImageSpec m_disabledImage;
  bool m_bHot = false;
};
