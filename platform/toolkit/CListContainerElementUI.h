#pragma once
// A list entry that holds other controls (each over the entry's inner rectangle).
#include "CContainerUI.h"
#include "IListOwnerUI.h"

class CListContainerElementUI : public CContainerUI {
public:
  std::wstring GetClass() const override { return L"ListContainerElement"; }

  IListOwnerUI* GetOwner() const { return m_pOwner; }
  void SetOwner(IListOwnerUI* owner) { m_pOwner = owner; }
  bool IsSelected() const;
  int GetIndex() const;

  void DoEvent(TEventUI& event) override;
  void PaintBkColor(CRenderContext& rc) override;

protected:
  IListOwnerUI* m_pOwner = nullptr;
  bool m_bHot = false;
};
