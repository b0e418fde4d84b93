#pragma once
// A progress bar the user drags: a thumb follows the mouse; "valuechanged" when released
// at a new value. The wheel and, with the focus, the arrow keys (Home, End) move it by `step`.
#include "CProgressUI.h"

class CSliderUI : public CProgressUI {
public:
  std::wstring GetClass() const override { return L"Slider"; }

  SIZE GetThumbSize() const { return m_szThumb; }
  RECT GetThumbRect() const;
  int GetChangeStep() const { return m_nStep; }
  // Moves to `value` as the user does (wheel, keys, assistive technology): "valuechanged"
  // when it changed.
  void UserSetValue(int value);
  void SetChangeStep(int step) { m_nStep = step > 0 ? step : 1; }

  bool IsTabStop() const override { return IsActive() && IsKeyboardEnabled(); }
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void PaintStatusImage(CRenderContext& rc) override;

private:
  int ValueAt(POINT pt) const;
  // How far the thumb's centre moves from the minimum to the maximum.
  long Travel() const;

  SIZE m_szThumb{10, 10};
  int m_nStep = 1;
  bool m_bDragging = false;
  int m_nValueAtPress = 0;
  DWORD m_dwThumbColor = 0xFF808080;
  TImageSpec m_thumbImage;
};
