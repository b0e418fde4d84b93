#pragma once
// A bar filled in proportion to value between min and max (fore colour or fore picture).
#include "CLabelUI.h"

class CProgressUI : public CLabelUI {
public:
  CProgressUI();
  std::wstring GetClass() const override { return L"Progress"; }

  int GetMinValue() const { return m_nMin; }
  void SetMinValue(int min);
  int GetMaxValue() const { return m_nMax; }
  void SetMaxValue(int max);
  int GetValue() const { return m_nValue; }
  // Clamped to min..max.
  void SetValue(int value);
  bool IsHorizontal() const { return m_bHorizontal; }
  void SetForeColor(DWORD argb) { m_dwForeColor = argb; }

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void PaintStatusImage(CRenderContext& rc) override;

protected:
  // The filled part of the control for the current value.
  RECT FilledRect() const;

  int m_nMin = 0;
  int m_nMax = 100;
  int m_nValue = 0;
  bool m_bHorizontal = true;
  DWORD m_dwForeColor = 0;
  TImageSpec m_foreImage;
};
