#pragma once
// A drop-down choice: holds text entries (CListLabelElementUI), shows the selected one and
// opens a drop box of `dropboxsize` below itself on click. A change of selection sends
// "itemselect" (wParam new, lParam old index).
#include "CContainerUI.h"
#include "IListOwnerUI.h"

class CComboWnd;

class CComboUI : public CContainerUI, public IListOwnerUI {
public:
  CComboUI();
  ~CComboUI() override;
  std::wstring GetClass() const override { return L"Combo"; }

  // Appends a text entry; returns its index.
  int AddString(const std::wstring& text);
  std::wstring GetText() const override;
  int GetCurSel() const override { return m_iCurSel; }
  bool SelectItem(int index, bool notify = true) override;
  int GetItemIndexOf(CControlUI* item) const override { return GetItemIndex(item); }
  DWORD GetItemHotBkColor() const override { return m_dwItemHotBkColor; }
  DWORD GetItemSelectedBkColor() const override { return m_dwItemSelectedBkColor; }
  DWORD GetItemTextColor() const override { return m_dwTextColor; }
  int GetItemFont() const override { return m_iFont; }
  SIZE GetDropBoxSize() const { return m_szDropBox; }
  void SetDropBoxSize(SIZE size) { m_szDropBox = size; }
  bool IsDropped() const { return m_bDropped; }
  // Opens the drop box window; false when it is open already or the combo has no window.
  bool Activate();

  bool AddAt(CControlUI* control, int index) override;
  bool RemoveAt(int index, bool doNotDestroy = false) override;
  void RemoveAll() override;
  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(CRenderContext& rc, const RECT& rcPaint) override;
  CControlUI* FindControlAt(POINT pt) override;

private:
  friend class CComboWnd;
  void DropClosed();

  int m_iCurSel = -1;
  SIZE m_szDropBox{0, 150};
  DWORD m_dwTextColor = 0xFF000000;
  DWORD m_dwItemHotBkColor = 0xFFE5F1FB;
  DWORD m_dwItemSelectedBkColor = 0xFFCCE4F7;
  int m_iFont = -1;
  RECT m_rcTextPadding{4, 0, 20, 0};
  TImageSpec m_normalImage;
  TImageSpec m_hotImage;
  TImageSpec m_pushedImage;
  bool m_bHot = false;
  bool m_bDropped = false;
  CComboWnd* m_pDropWnd = nullptr;
};
