#pragma once
// A label that reacts to the mouse: status pictures and text colours per state, "click"
// when the button is released over itself.
#include "CLabelUI.h"

class CButtonUI : public CLabelUI {
public:
  CButtonUI();
  std::wstring GetClass() const override { return L"Button"; }

  // Acts as if clicked: sends "click". False when disabled or hidden.
  virtual bool Activate();
  unsigned GetButtonState() const { return m_uButtonState; }

  void SetNormalImage(const std::wstring& spec) { SetImage(m_normalImage, spec); }
  void SetHotImage(const std::wstring& spec) { SetImage(m_hotImage, spec); }
  void SetPushedImage(const std::wstring& spec) { SetImage(m_pushedImage, spec); }
  void SetDisabledImage(const std::wstring& spec) { SetImage(m_disabledImage, spec); }
  void SetFocusedImage(const std::wstring& spec) { SetImage(m_focusedImage, spec); }
  void SetForeImage(const std::wstring& spec) { SetImage(m_foreImage, spec); }
  const std::wstring& GetNormalImage() const { return m_normalImage.file; }
  void SetHotTextColor(DWORD argb) { m_dwHotTextColor = argb; }
  void SetPushedTextColor(DWORD argb) { m_dwPushedTextColor = argb; }
  // Background colours of the hot and pushed states, for buttons drawn without pictures.
  void SetHotBkColor(DWORD argb);
  void SetPushedBkColor(DWORD argb);
  DWORD GetHotBkColor() const { return m_dwHotBkColor; }
  DWORD GetPushedBkColor() const { return m_dwPushedBkColor; }

  bool IsTabStop() const override { return IsActive() && IsKeyboardEnabled(); }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(CRenderContext& rc) override;
  void PaintStatusImage(CRenderContext& rc) override;

protected:
  void SetImage(TImageSpec& slot, const std::wstring& spec);
  DWORD CurrentTextColor() const override;
  // Background colour for the current state; options refine it.
  virtual DWORD CurrentBkColor() const;
  // Picture for the current state, or null to fall back to the normal one.
  virtual const TImageSpec* StateImage() const;

  unsigned m_uButtonState = 0;
  DWORD m_dwHotTextColor = 0;
  DWORD m_dwPushedTextColor = 0;
  DWORD m_dwFocusedTextColor = 0;
  DWORD m_dwHotBkColor = 0;
  DWORD m_dwPushedBkColor = 0;
  TImageSpec m_normalImage;
  TImageSpec m_hotImage;
  TImageSpec m_pushedImage;
  TImageSpec m_disabledImage;
  TImageSpec m_focusedImage;
  TImageSpec m_foreImage;
};
