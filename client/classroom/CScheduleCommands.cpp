/*
 * Connects the user service's answers to the login window, the class list window and the classroom
 * window. Start registers the handlers and posts the message that builds the class list, so
 * handlers test for a null window. A successful login hides the login window and passes control to
 * the class list; a successful entry fills CData from the answer, starts the login clock and hides
 * the list. Errors go to the login window as a tip or to a single box over the class list.
 */
#include "CScheduleCommands.h"

#include "CClassEventHandler.h"
#include "CClassListDlg.h"
#include "CData.h"
#include "CLogFile.h"
#include "CLoginDlg.h"
#include "CMessageWnd.h"
#include "CUserData.h"
#include "ClassStudentDlg.h"
#include "TextConv.h"
#include "UserCommand.h"
#include "WinApi.h"
#include "WinMessages.h"

namespace {

constexpr SIZE kClassListSize{1380, 720};
constexpr SIZE kLoginSize{420, 520};
constexpr char kTag[] = "ClassStudentDlg::MessageHandler";

void AskBeforeEntering(HWND owner, const std::wstring& text, std::function<void()> yes) {
  CMessageWnd::Ask(owner, text, L"进入直播", L"取消", std::move(yes));
}

}  // namespace

CScheduleCommands::CScheduleCommands(ClassStudentDlg& window) : m_window(window) {}

// Defined here because the header only declares the two window classes, and unique_ptr needs the
// full types to delete them.
CScheduleCommands::~CScheduleCommands() = default;

void CScheduleCommands::Start(CClassEventHandler& events) {
  // Results for the class list come from the service after this message, so the window
  // is there before the first of them.
  PostMessage(m_window.GetHWND(), WM_BUILD_CLASS_LIST, 0, 0);
  events.OnUser(USER_LOGIN, [this](const UserPayload& p) { OnLoginResult(p); });
  // Both commands bring the same kind of result, so they share one handler. A month that arrives
  // without a class list is dropped.
  for (WPARAM months : {USER_MONTH_CLASSES, USER_MONTH_CLASSES_MAIN})
    events.OnUser(months, [this](const UserPayload& p) {
      if (m_classList)
        m_classList->OnMonthArrived(p.monthKey, p.records, p.count);
    });
  for (WPARAM enter : {USER_ENTER_CLASS, USER_ENTER_CLASS_MAIN})
    events.OnUser(enter, [this](const UserPayload& p) { OnClassEntered(p); });
  events.OnUserError([this](WPARAM command, const UserPayload& p) { OnError(command, p); });
}

void CScheduleCommands::BuildClassList() {
  // A repeated message must not replace a list that is already in use.
  if (m_classList)
    return;
  m_classList = std::make_unique<CClassListDlg>();
  m_classList->SetConfirm(AskBeforeEntering);
  if (!m_classList->Create(nullptr, L"Lumora", WS_OVERLAPPEDWINDOW, 0, 0, 0, kClassListSize.cx, kClassListSize.cy))
    TheLog().Write(3, "ClassStudentDlg::InitWindow", "the class list window cannot be made: skin \"ClassListDlg.xml\"");
  else
    m_classList->CenterWindow();
}

void CScheduleCommands::ShowLogin() {
  // A login window that still exists is shown again. If its handle is dead, the object is replaced
  // by a new one below.
  if (m_login && IsWindow(m_login->GetHWND())) {
    m_login->ShowAgain();
    return;
  }
  m_login = std::make_unique<CLoginDlg>();
  // The window shows itself unless the automatic login runs.
  if (!m_login->Create(nullptr, L"登录", WS_POPUP, 0, 0, 0, kLoginSize.cx, kLoginSize.cy))
    TheLog().Write(3, "ClassStudentDlg::ShowLogin", "the login window cannot be made: skin \"LoginDlg.xml\"");
  else
    m_login->CenterWindow();
}

void CScheduleCommands::SwitchAccount() {
  if (m_classList)
    m_classList->Reset();
  ShowLogin();
}

void CScheduleCommands::ForwardMenuCommand(WPARAM command) {
  // The object stays even when its window could not be created, so the handle is tested as well as
  // the pointer.
  if (m_classList && IsWindow(m_classList->GetHWND()))
    PostMessage(m_classList->GetHWND(), WM_MENU_COMMAND, command, 0);
  else
    TheLog().Write(2, "ClassStudentDlg::HandleMessage", "menu command %lu has no window to handle it",
                   static_cast<unsigned long>(command));
}

void CScheduleCommands::RaiseOnTrayClick() {
  CWindowWnd* windows[] = {m_login.get(), m_classList.get(), &m_window};
  auto live = [](CWindowWnd* window) { return window && IsWindow(window->GetHWND()); };
  // At most one window is restored. With the list and the classroom both minimised, the list comes
  // back and the classroom stays down.
  for (CWindowWnd* window : windows)
    if (live(window) && window->IsMinimized()) {
      window->Dispatch(WM_SYSCOMMAND, SC_RESTORE, 0);
      break;
    }
  for (CWindowWnd* window : windows)
    if (live(window) && window->IsVisible()) {
      window->BringToFront();
      return;
    }
}

void CScheduleCommands::OnLoginResult(const UserPayload& payload) {
  CUserData::Instance().SetUser(payload.s0, payload.s1, payload.s2);
  TheLog().Write(1, kTag, "login user succeed!");
  if (m_login)
    m_login->ShowWindow(false);
  if (m_classList)
    m_classList->AfterLogin();
}

void CScheduleCommands::OnClassEntered(const UserPayload& payload) {
  // The list hears of the answer before the parse can return early, so a bad answer also ends its
  // wait; OnError does the same for a refused entry.
  if (m_classList)
    m_classList->EnterAnswered();
  if (!CData::ParseWebParames(payload.s0.c_str())) {
    TheLog().Write(2, kTag, "ParseWebParames failed: %s", payload.s0.c_str());
    ShowError(L"无法进入课堂，请稍后再试");
    return;
  }
  // The session logs into the class and shows the classroom window.
  m_window.State().loginStartTick = GetTickCount();
  if (m_classList)
    m_classList->ShowWindow(false);
}

void CScheduleCommands::OnError(WPARAM command, const UserPayload& payload) {
  std::wstring text = Utf8ToWide(payload.s0);
  // A login error ends here as a tip, with a default text when the service sent none.
  if (command == USER_LOGIN) {
    if (m_login)
      m_login->ShowTip(text.empty() ? L"登录失败" : text);
    return;
  }
  if ((command == USER_ENTER_CLASS || command == USER_ENTER_CLASS_MAIN) && m_classList)
    m_classList->EnterAnswered();
  ShowError(text);
}

void CScheduleCommands::ShowError(const std::wstring& text) {
  // The class list owns the box, so without a visible list nothing is shown.
  if (!m_classList || !m_classList->IsVisible())
    return;
  // While a box is open, a further error raises it and keeps the first text.
  if (CWindowWnd* box = CWindowWnd::FromHandle(m_errorBox)) {
    box->BringToFront();
    return;
  }
  m_errorBox = CMessageWnd::Notify(m_classList->GetHWND(), text, 0);
}
