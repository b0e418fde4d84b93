#pragma once
// The login window: account and password, remember password, automatic login, a tip line
// for errors, and the focus styling of the two edits. The login runs through the user
// web service; its result comes back through the classroom window, which hides this
// window on success or calls ShowTip with the reason.
#include "CControlFinder.h"
#include "WindowImplBase.h"

#include <memory>
#include <string>
#include <vector>

class CButtonUI;
class CControlUI;
class CEditUI;
class CLabelUI;
class COptionUI;

class CLoginDlg : public WindowImplBase {
public:
  static constexpr DWORD kFocusColor = 0xFF2F8CFD;
  static constexpr DWORD kBlurColor = 0xFFCCCCCC;

  CLoginDlg();
  ~CLoginDlg() override;

  std::wstring GetSkinFile() override { return L"LoginDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"LoginDlg"; }
  // Shows the window, or logs in at once without showing it when automatic login is on
  // and both the account and the remembered password are known.
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  // A non-empty text shows the window; the login button works again either way.
  void ShowTip(const std::wstring& text);
  // Logout: the window comes back with the remembered values.
  void ShowAgain();

  bool AutoLoginStarted() const { return m_autoLoginStarted; }

private:
  void LoadRemembered();
  void Login();
  bool OnEditEvent(CEditUI* edit, TEventUI& event);
  void StyleEdits(CEditUI* focused);
  template <class T>
  T* Find(const wchar_t* name) {
    return m_finder.Find<T>(GetPaintManagerUI(), name);
  }

  CEditUI* m_account = nullptr;
  CEditUI* m_password = nullptr;
  CControlUI* m_accountImg = nullptr;
  CControlUI* m_passwordImg = nullptr;
  CControlUI* m_accountLine = nullptr;
  CControlUI* m_passwordLine = nullptr;
  COptionUI* m_savePassword = nullptr;
  COptionUI* m_autoLogin = nullptr;
  CButtonUI* m_loginBtn = nullptr;
  CLabelUI* m_tip = nullptr;
  CControlFinder m_finder{"CLoginDlg::InitWindow"};
  bool m_autoLoginStarted = false;
};
