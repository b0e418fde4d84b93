#pragma once
// The drop box of a combo: a tool popup below the combo listing its entries. A click picks
// an entry; losing activation closes it.
#include "CPaintManagerUI.h"
#include "CWindowWnd.h"

class CComboUI;

class CComboWnd : public CWindowWnd, public INotifyUI {
public:
  // Opens the box for `owner`; the window deletes itself when closed.
  static CComboWnd* Open(CComboUI* owner);

  std::wstring GetWindowClassName() const override { return L"ComboWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  CPaintManagerUI* GetPaintManager() override { return &m_pm; }
  void Notify(TNotifyUI& msg) override;
  // The combo is going away: picks and closing no longer reach it.
  void ForgetOwner();

protected:
  void OnFinalMessage(HWND hwnd) override;

private:
  explicit CComboWnd(CComboUI* owner) : m_pOwner(owner) {}

  CComboUI* m_pOwner;
  CPaintManagerUI m_pm;
};
