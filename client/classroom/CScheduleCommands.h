#pragma once
// The account side of the classroom window: the login and class list windows, the user
// web service's results for them (WM_USER_COMMAND 0, 1, 2, 4, 5 and their errors), the
// account switch of the tray menu and the order in which the tray raises the windows.
#include "UserPayload.h"
#include "WinTypes.h"

#include <memory>
#include <string>

class CClassEventHandler;
class CClassListDlg;
class CLoginDlg;
class ClassStudentDlg;

class CScheduleCommands {
public:
  explicit CScheduleCommands(ClassStudentDlg& window);
  ~CScheduleCommands();

  // Registers the result rows and posts WM_BUILD_CLASS_LIST, which builds the class list
  // window in a message of its own rather than inside the classroom's creation.
  void Start(CClassEventHandler& events);
  // WM_BUILD_CLASS_LIST: creates the class list window (hidden: it also watches for the end
  // of a sleep).
  void BuildClassList();

  // Opens the login window, which may log in at once without showing itself.
  void ShowLogin();
  // Forgets the user's months, hides and resets the class list, shows the login window.
  void SwitchAccount();
  // Menu commands of the class list window that reached the classroom window.
  void ForwardMenuCommand(WPARAM command);
  // Tray left click: restores the first minimised of login, class list and classroom
  // window, then raises the first visible one.
  void RaiseOnTrayClick();

  CLoginDlg* Login() const { return m_login.get(); }
  CClassListDlg* ClassList() const { return m_classList.get(); }

private:
  void OnLoginResult(const UserPayload& payload);
  void OnClassEntered(const UserPayload& payload);
  void OnError(WPARAM command, const UserPayload& payload);
  void ShowError(const std::wstring& text);

  ClassStudentDlg& m_window;
  std::unique_ptr<CClassListDlg> m_classList;
  std::unique_ptr<CLoginDlg> m_login;
  HWND m_errorBox = nullptr;  // the one notice over the class list window
};
