#pragma once
// A button with a selected state. Options of one group select exclusively; a click sends
// "click" first and then flips (or, in a group, sets) the selection, which sends
// "selectchanged".
#include "CButtonUI.h"

class COptionUI : public CButtonUI {
public:
  std::wstring GetClass() const override { return L"Option"; }

  bool IsSelected() const { return m_bSelected; }
  // Changes the selection; "selectchanged" is sent only when it changed and `notify` holds.
  virtual void Selected(bool selected, bool notify = true);
  const std::wstring& GetGroup() const { return m_sGroup; }
  void SetGroup(const std::wstring& group) { m_sGroup = group; }
  void SetSelectedImage(const std::wstring& spec) { SetImage(m_selectedImage, spec); }
  void SetSelectedTextColor(DWORD argb) { m_dwSelectedTextColor = argb; }
  // Background of the selected state (and of selected and hot), for options without pictures.
  void SetSelectedBkColor(DWORD argb);
  DWORD GetSelectedBkColor() const { return m_dwSelectedBkColor; }

  bool Activate() override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoInit() override;

protected:
  DWORD CurrentTextColor() const override;
  DWORD CurrentBkColor() const override;
  const TImageSpec* StateImage() const override;

  bool m_bSelected = false;
  bool m_bInitSelected = false;
  std::wstring m_sGroup;
  DWORD m_dwSelectedTextColor = 0;
  DWORD m_dwSelectedBkColor = 0;
  DWORD m_dwSelectedHotBkColor = 0;
  TImageSpec m_selectedImage;
  TImageSpec m_selectedHotImage;
};
