/*
 * Runs the calendar window and keeps its date boxes, calendar, header and class list in step.
 * Navigation asks the service for months that CUserData does not hold; OnMonthArrived stores each
 * answer and calls ShowClasses, which redraws once the three months around the selected day are
 * present. InitWindow must run first, because the other methods use the control pointers it sets.
 * Pictures, menu commands, wake-ups and update results come in as window messages through
 * HandleMessage, while a one-second timer counts down to the update check after a sleep.
 */
#include "CClassListDlg.h"

#include "CAboutAppDlg.h"
#include "CButtonUI.h"
#include "CComboUI.h"
#include "CData.h"
#include "CDeploySettings.h"
#include "CExitAppDlg.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "CMenuWnd.h"
#include "CPelora.h"
#include "CResumeWatcher.h"
#include "CSettingAppDlg.h"
#include "CSettings.h"
#include "CUserData.h"
#include "CalendarUI.h"
#include "ClassListCtrl.h"
#include "DownFile.h"
#include "LaunchUpdater.h"
#include "MsgPayload.h"
#include "TextConv.h"
#include "UpdateChecker.h"
#include "UrlHelpers.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace {

constexpr SIZE kDialogSize{500, 350};
constexpr SIZE kRefreshTip{101, 31};
constexpr long kMonthDropExtra = 200;

std::tm LocalTime(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// tm counts years from 1900 and months from 0, so both are shifted before the key is built.
int DateKeyOf(const std::tm& local) {
  return CalendarUI::DateKey(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The month key `offset` months away from `monthKey`.
int MoveMonth(int monthKey, int offset) {
  // Counts months from year 0 so that a step can cross a year: 202401 with offset -1 gives 2024 *
  // 12 + 0 - 1 = 24287, which is year 2023, remainder 11, hence 202312.
  int index = monthKey / 100 * 12 + monthKey % 100 - 1 + offset;
  return index / 12 * 100 + index % 12 + 1;
}

}  // namespace

CClassListDlg::CClassListDlg() = default;
// Defaulted here and not in the header, where the dialogs and CResumeWatcher are only forward
// declared: unique_ptr needs the complete types to delete them.
CClassListDlg::~CClassListDlg() = default;

// Builds the two control classes of this window that the skin names; null is returned for other
// names.
CControlUI* CClassListDlg::CreateControl(const std::wstring& className) {
  if (className == L"CalendarUI")
    return new CalendarUI;
  if (className == L"ClassListCtrl")
    return new ClassListCtrl;
  return nullptr;
}

void CClassListDlg::InitWindow() {
  // The pointers are used without a null test here and in later methods, so the skin must contain
  // these names with matching types.
  m_calendar = Find<CalendarUI>(L"ClassCalendar");
  m_list = Find<ClassListCtrl>(L"classList");
  m_year = Find<CComboUI>(L"cmbYear");
  m_month = Find<CComboUI>(L"cmbMonth");
  m_btnToday = Find<CButtonUI>(L"btnToday");
  m_btnMax = Find<CButtonUI>(L"btnMax");
  m_btnName = Find<CButtonUI>(L"btnName");
  m_btnRefresh = Find<CButtonUI>(L"btnRefresh");
  m_labDay = Find<CLabelUI>(L"labDay");
  m_labDayInfo = Find<CLabelUI>(L"labDayInfo");
  m_labDayInfo2 = Find<CLabelUI>(L"labDayInfo2");
  m_headImg = Find<CControlUI>(L"userheadImg");
  m_refreshTip = Find<CControlUI>(L"refreshtip");
  m_noClassLay = Find<CControlUI>(L"NoClassLay");

  m_noClassLay->SetVisible(false);
  m_btnName->SetEnabled(false);
  m_btnToday->SetVisible(false);
  CSettings::SetString(SettingKey::DownloadURL, Utf8ToWide(CDeploySettings::Get().DownloadUrl()));
  SetIcon(L"logo.png");
  m_resume = std::make_unique<CResumeWatcher>(GetHWND());
  // Started here rather than at the first layout: a window that stays hidden (the class
  // runs) still counts the seconds after a sleep.
  GetPaintManagerUI().SetTimer(m_btnRefresh, kSecondTimer, kSecondTimerMs);

  int year, month, day;
  m_calendar->GetToday(year, month, day);
  m_startKey = CalendarUI::DateKey(year, month, day);
  // The boxes are filled before RefreshHeader, which reads the month box's selection to enable or
  // disable the arrows.
  FillDateBoxes();
  m_calendar->SetDate(year, month, day);
  RefreshHeader();
}

void CClassListDlg::FillDateBoxes() {
  int year, month, day;
  m_calendar->GetToday(year, month, day);
  m_year->RemoveAll();
  // Three years are offered, so index 1 is the current one; OnToday and Reset rely on that. The
  // tag keeps the number, which saves parsing it back out of the text.
  for (int y = year - 1; y <= year + 1; ++y) {
    int index = m_year->AddString(std::to_wstring(y) + L"年");
    m_year->GetItemAt(index)->SetTag(static_cast<std::uintptr_t>(y));
  }
  m_month->RemoveAll();
  for (int m = 1; m <= 12; ++m)
    m_month->AddString(std::to_wstring(m) + L"月");
  SIZE drop = m_month->GetDropBoxSize();
  m_month->SetDropBoxSize(SIZE{drop.cx, drop.cy + kMonthDropExtra});
  m_year->SelectItem(1, false);
  m_month->SelectItem(month - 1, false);
}

void CClassListDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == L"timer") {
    // The timer was set on the refresh button in InitWindow, so both the sender and the id must
    // match.
    if (msg.pSender == m_btnRefresh && msg.wParam == kSecondTimer)
      OnSecond();
  } else if (msg.sType == L"itemselect") {
    if (msg.pSender == m_year || msg.pSender == m_month)
      OnDateBoxChanged();
  } else if (msg.sType == L"itemclick") {
    if (msg.pSender == m_calendar)
      OnDayClicked();
  } else if (msg.sType == L"click") {
    OnClick(msg);
  }
}

void CClassListDlg::OnClick(TNotifyUI& msg) {
  CControlUI* sender = msg.pSender;
  const std::wstring& name = sender->GetName();
  // Enter buttons are recognised by their user data, before the name tests, because their name
  // holds the url of the class.
  if (sender->GetUserData() == ClassListCtrl::kEnterButtonMark)
    OnEnterClicked(sender);
  else if (name == L"btnClose")
    OnClose();
  else if (name == L"btnMin")
    Dispatch(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  else if (name == L"btnMax")
    ToggleMaximised();
  else if (name == L"btnMenu")
    OpenMenu();
  else if (name == L"btnRefresh")
    OnRefresh();
  else if (name == L"btnLeft")
    OnMonthButton(-1);
  else if (name == L"btnRight")
    OnMonthButton(1);
  else if (name == L"btnToday")
    OnToday();
}

// ---- calendar navigation -------------------------------------------------------------

void CClassListDlg::OnDateBoxChanged() {
  int yearIndex = m_year->GetCurSel(), monthIndex = m_month->GetCurSel();
  if (yearIndex < 0 || monthIndex < 0)
    return;
  int year = static_cast<int>(m_year->GetItemAt(yearIndex)->GetTag());
  int month = monthIndex + 1;
  // When the calendar already shows the month in the boxes, the date is left alone. Otherwise the
  // day number is carried over: a selected key of 20240315 gives 15.
  if (year != m_calendar->GetShownYear() || month != m_calendar->GetShownMonth()) {
    m_calendar->SetDate(year, month, m_calendar->GetSelectedKey() % 100);
    RefreshHeader();
    UpdateTodayButton();
  }
  // Runs even when the page did not change, so choosing the same month again repeats the request
  // for a month that is still missing.
  RequestMonthsOrShow();
}

void CClassListDlg::OnMonthButton(int step) {
  int index = m_month->GetCurSel() + step;
  // The boxes do not wrap into another year.
  if (index < 0 || index >= m_month->GetCount())
    return;
  // Only the box moves here; the calendar follows when the itemselect message reaches
  // OnDateBoxChanged.
  m_month->SelectItem(index);
}

void CClassListDlg::OnToday() {
  int year, month, day;
  m_calendar->GetToday(year, month, day);
  m_year->SelectItem(1, false);
  m_month->SelectItem(month - 1, false);
  m_calendar->SetDate(year, month, day);
  RefreshHeader();
  RequestMonthsOrShow();
  m_btnToday->SetVisible(false);
}

void CClassListDlg::OnDayClicked() {
  RefreshHeader();
  UpdateTodayButton();
  // A grey day of a neighbouring month may need a month that is not cached yet; its
  // arrival shows the day.
  CPelora* service = CUserData::Instance().GetService();
  for (int key : AroundSelectedDay())
    if (!CUserData::Instance().HasMonth(key) && service)
      service->RequestMonthClasses(key);
  // If one of the months is still missing, this returns without touching the old list, and
  // OnMonthArrived calls it again later.
  ShowClasses();
}

void CClassListDlg::RefreshHeader() {
  int year, month, day;
  std::wstring weekday = m_calendar->GetSelectedDate(year, month, day);
  wchar_t info[64];
  std::swprintf(info, 64, L"%04d-%02d-%02d %ls", year, month, day, weekday.c_str());
  m_labDay->SetText(std::to_wstring(day));
  m_labDayInfo->SetText(info);
  m_labDayInfo2->SetText(m_calendar->GetSelectedLunarText());
  // The month boxes do not wrap into another year: the arrow at that end looks disabled.
  int boxIndex = m_month->GetCurSel();
  if (CControlUI* left = FindControl(L"btnLeft"))
    left->SetEnabled(boxIndex > 0);
  // With twelve months, December has index 11 and 11 + 1 < 12 fails, so the right arrow is
  // disabled; January, index 0, disables the left one.
  if (CControlUI* right = FindControl(L"btnRight"))
    right->SetEnabled(boxIndex + 1 < m_month->GetCount());
}

void CClassListDlg::UpdateTodayButton() { m_btnToday->SetVisible(m_calendar->GetSelectedKey() != m_startKey); }

// Requests whichever of the three months is not cached, and draws at once only when none is
// missing. A month counts as missing even without a service to ask, so the list is not redrawn
// from incomplete data.
void CClassListDlg::RequestMonthsOrShow() {
  bool missing = false;
  CPelora* service = CUserData::Instance().GetService();
  for (int offset = -1; offset <= 1; ++offset) {
    int key = m_calendar->GetMonthKey(offset);
    if (CUserData::Instance().HasMonth(key))
      continue;
    missing = true;
    if (service)
      service->RequestMonthClasses(key);
  }
  if (!missing)
    ShowClasses();
}

std::vector<int> CClassListDlg::AroundSelectedDay() const {
  // Dropping the last two digits turns a date key into a month key: 20240315 becomes 202403, and
  // the result is 202402, 202403, 202404.
  int key = m_calendar->GetSelectedKey() / 100;
  return {MoveMonth(key, -1), key, MoveMonth(key, 1)};
}

// ---- the class list ------------------------------------------------------------------

void CClassListDlg::OnMonthArrived(int monthKey, const ClassRecord* records, int count) {
  // Null records or a count of zero give an empty vector, which is stored like any other month,
  // because ShowClasses waits for an entry for each of its three months.
  std::vector<ClassRecord> classes;
  if (records && count > 0)
    classes.assign(records, records + count);
  CUserData::Instance().StoreMonth(monthKey, std::move(classes));
  ShowClasses();
}

void CClassListDlg::ShowClasses() {
  std::vector<ClassRecord> classes;
  for (int key : AroundSelectedDay()) {
    // Leaving before anything is cleared keeps the former list, the markers and a visible refresh
    // tip in place until the last month is in.
    if (!CUserData::Instance().HasMonth(key))
      return;
    const std::vector<ClassRecord>& month = CUserData::Instance().GetMonth(key);
    classes.insert(classes.end(), month.begin(), month.end());
  }
  // The service sends a month in no particular order; a day reads from morning to evening.
  std::stable_sort(classes.begin(), classes.end(),
                   [](const ClassRecord& a, const ClassRecord& b) { return a.start < b.start; });
  m_list->RemoveAll();
  m_calendar->ClearMarkers();
  int todayYear, todayMonth, todayDay;
  m_calendar->GetToday(todayYear, todayMonth, todayDay);
  int todayKey = CalendarUI::DateKey(todayYear, todayMonth, todayDay);
  int selectedKey = m_calendar->GetSelectedKey();
  bool any = false;
  for (const ClassRecord& record : classes) {
    std::tm local = LocalTime(record.start);
    int key = DateKeyOf(local);
    // Date keys compare in calendar order. If today is 20240315, a class on 20240314 gets daytip1,
    // one on 20240315 daytip2 and one on 20240316 daytip3.
    const wchar_t* marker = key == todayKey ? L"daytip2.png" : key > todayKey ? L"daytip3.png" : L"daytip1.png";
    m_calendar->SetDayMarker(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, marker,
                             Utf8ToWide(record.courseName));
    // The marker is set before this test, so days other than the selected one are marked too; only
    // the selected day's classes enter the list.
    if (key != selectedKey)
      continue;
    m_list->AddClass(record, PictureFor(record));
    any = true;
  }
  m_noClassLay->SetVisible(!any);
  m_list->SetVisible(any);
  // Ends the wait that OnRefresh began by showing the tip.
  m_refreshTip->SetVisible(false);
}

std::wstring CClassListDlg::PictureFor(const ClassRecord& record) {
  if (record.pictureUrl.empty())
    return L"classDefalut.png";
  std::string file = GetCacheFilePath(record.pictureUrl);
  std::error_code error;
  // The overload with an error code does not throw on a file system error; it returns false, and
  // the picture is downloaded again.
  if (!file.empty() && std::filesystem::exists(file, error))
    return Utf8ToWide(file);
  // The default picture stands in until WM_PICTURE_DOWNLOADED brings the file to OnPicture, which
  // passes it to the list.
  DownFile(record.pictureUrl, GetHWND(), WM_PICTURE_DOWNLOADED, kClassPicture, file);
  return L"classDefalut.png";
}

void CClassListDlg::OnEnterClicked(CControlUI* button) {
  auto start = static_cast<std::int64_t>(button->GetTag());
  std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  // A class that has already started is entered without a question, and so is an early one when no
  // confirm callback was set.
  if (start <= now || !m_confirm) {
    EnterClass(button);
    return;
  }
  std::tm local = LocalTime(start);
  char when[64];
  // In UTF-8 the finished text takes 60 bytes plus the terminator, at three bytes for each Chinese
  // character, so a longer wording needs a larger buffer.
  std::strftime(when, sizeof when, "直播时间: %Y-%m-%d %H:%M, 您确定要提前进入吗?", &local);
  std::wstring url = button->GetName();
  // The list may be rebuilt while the question is open: find the button again by its url.
  m_confirm(GetHWND(), Utf8ToWide(when), [this, url] {
    // A class that has left the list in the meantime gives null, and nothing is entered. The
    // callback holds this, so the window must outlive the question.
    if (CControlUI* again = m_list->FindSubControl(url))
      EnterClass(again);
  });
}

void CClassListDlg::EnterClass(CControlUI* button) {
  m_list->SetEntering(button);
  // The button's name is the url under which CUserData finds the class.
  ClassRecord record = CUserData::Instance().FindClass(WideToUtf8(button->GetName()));
  CPelora* service = CUserData::Instance().GetService();
  if (!service) {
    TheLog().Write(2, "CClassListDlg::OnClick", "no user web service: the class cannot be entered");
    return;
  }
  TheLog().Write(1, "CClassListDlg::OnClick", "enter class: %s", record.url.c_str());
  if (record.source == ClassRecord::kSourceMainBrand)
    service->EnterClassMain(record);
  else
    service->EnterClass(record);
}

void CClassListDlg::EnterAnswered() { m_list->ClearEntering(); }

void CClassListDlg::Reset() {
  CUserData::Instance().ClearMonths();
  int year, month, day;
  m_calendar->GetToday(year, month, day);
  m_year->SelectItem(1, false);
  m_month->SelectItem(month - 1, false);
  m_calendar->SetDate(year, month, day);
  RefreshHeader();
  m_btnToday->SetVisible(false);
  // Emptied directly, since ShowClasses would return early now that the month cache is cleared.
  m_list->RemoveAll();
  ShowWindow(false);
}

void CClassListDlg::OnRefresh() {
  RECT client = GetClientRect();
  // Centres the tip: in a client area 1000 wide and 600 high, left is (1000 - 101) / 2 = 449 and
  // top is (600 - 31) / 2 = 284.
  long left = (client.right - client.left - kRefreshTip.cx) / 2;
  long top = (client.bottom - client.top - kRefreshTip.cy) / 2;
  m_refreshTip->SetFloat(true);
  m_refreshTip->SetFixedWidth(kRefreshTip.cx);
  m_refreshTip->SetFixedHeight(kRefreshTip.cy);
  m_refreshTip->SetFloatPos(RECT{left, top, left + kRefreshTip.cx, top + kRefreshTip.cy});
  m_refreshTip->SetVisible(true);
  CPelora* service = CUserData::Instance().GetService();
  for (int key : AroundSelectedDay()) {
    // Dropping the cached months makes ShowClasses wait for the new answers, so the old list stays
    // visible until all three have arrived.
    CUserData::Instance().RemoveMonth(key);
    if (service)
      service->RequestMonthClasses(key);
  }
}

// ---- window buttons, menu, dialogs ---------------------------------------------------

template <class Dialog>
void CClassListDlg::ShowOwnedDialog(std::unique_ptr<Dialog>& dialog) {
  if (!dialog)
    dialog = std::make_unique<Dialog>();
  // The dialog object is kept between uses, but its window may have been closed; then only the
  // window is created again. If that fails, nothing is shown.
  if (!IsWindow(dialog->GetHWND()) &&
      !dialog->Create(GetHWND(), L"", WS_POPUP | WS_VISIBLE, 0, 0, 0, kDialogSize.cx, kDialogSize.cy))
    return;
  dialog->CenterWindow();
  dialog->ShowWindow(true);
  dialog->BringToFront();
}

void CClassListDlg::OnClose() {
  // Without a stored setting the exit dialog asks first. Only when the question is switched off
  // does IsCloseExit choose between leaving the program and minimising.
  if (CSettings::GetInt(SettingKey::IsCloseTip, 1)) {
    ShowOwnedDialog(m_exitDlg);
  } else if (CSettings::GetInt(SettingKey::IsCloseExit, SettingKey::kIsCloseExitDefault)) {
    CData::Instance().Exit();
  } else {
    Dispatch(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  }
}

void CClassListDlg::ToggleMaximised() {
  // Read before the dispatch, which changes the state. A window that was maximised is being
  // restored, so its button gets the greyMax pictures again.
  bool maximised = IsMaximized();
  Dispatch(WM_SYSCOMMAND, maximised ? SC_RESTORE : SC_MAXIMIZE, 0);
  const wchar_t* stem = maximised ? L"greyMax" : L"greyRestore";
  m_btnMax->SetNormalImage(std::wstring(stem) + L".png");
  m_btnMax->SetHotImage(std::wstring(stem) + L"2.png");
  m_btnMax->SetPushedImage(std::wstring(stem) + L"3.png");
}

void CClassListDlg::OpenMenu() {
  const RECT& name = m_btnName->GetPos();
  // The menu opens at the lower left corner of the name button, converted to screen coordinates.
  CMenuWnd::Show(GetHWND(), L"DlgMenu.xml", ClientToScreen(POINT{name.left, name.bottom}));
}

void CClassListDlg::OnMenuCommand(WPARAM command) {
  switch (command) {
    case kMenuSettings:
      ShowOwnedDialog(m_settingDlg);
      break;
    case kMenuAbout:
      ShowOwnedDialog(m_aboutDlg);
      break;
    case kMenuLogout:
      // The classroom window leaves the class, resets this window and shows the login.
      PostMessage(CData::Instance().GetWindow(), WM_MENU_COMMAND, kMenuLogout, 0);
      break;
    default:
      TheLog().Write(2, "CClassListDlg::HandleMessage", "unknown menu command: %lu", static_cast<unsigned long>(command));
      break;
  }
}

LRESULT CClassListDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_MENU_COMMAND:
      OnMenuCommand(wParam);
      return 0;
    case WM_PICTURE_DOWNLOADED:
      OnPicture(wParam, reinterpret_cast<MsgPayload*>(lParam));
      return 0;
    case WM_POWERBROADCAST:
      if (wParam == PBT_APMRESUMESUSPEND) {
        TheLog().Write(1, "CClassListDlg::HandleMessage", "System is activated from sleep");
        // Starts the count in OnSecond; another wake-up during the count starts it afresh.
        m_resumeCounter = 1;
      }
      return 0;
    case WM_UPDATE_CHECK:
      OnUpdateMessage(wParam, lParam);
      return 0;
    case WM_SYSCOMMAND:
      // The desktop's close request takes the close button's road.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        OnClose();
        return 0;
      }
      break;
    default:
      break;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void CClassListDlg::OnPicture(WPARAM kind, const MsgPayload* payload) {
  if (!payload)
    return;
  // An empty file name selects the default picture for either kind; for a class picture, s1 tells
  // the list which entry it belongs to.
  std::wstring file = Utf8ToWide(payload->s0);
  if (kind == kHeadPicture)
    m_headImg->SetBkImage(file.empty() ? L"headerDefalut.png" : file);
  else if (kind == kClassPicture)
    m_list->SetPicture(payload->s1, file.empty() ? L"classDefalut.png" : file);
}

void CClassListDlg::OnSecond() {
  // Zero means no count is running, and the short circuit then skips the increment. After a
  // wake-up the counter goes from 1 to 10 in nine ticks, and 10 is the first value above
  // kResumeTicks.
  if (m_resumeCounter <= 0 || ++m_resumeCounter <= kResumeTicks)
    return;
  m_resumeCounter = 0;
  if (std::shared_ptr<UpdateChecker> checker = CData::Instance().GetUpdateChecker()) {
    // The checker is given this window before the check starts; WM_UPDATE_CHECK messages arriving
    // here go to OnUpdateMessage.
    checker->SetWindow(GetHWND());
    StartUpdateCheck(checker);
  }
}

void CClassListDlg::OnUpdateMessage(WPARAM kind, LPARAM record) {
  const auto* message = reinterpret_cast<const UpdateMessage*>(record);
  TheLog().Write(1, "CClassListDlg::MessageHandler", "update msg: %d, %s", static_cast<int>(kind),
                 message ? message->narrow.c_str() : "");
  // Messages of other kinds are only logged.
  if (kind != 4)
    return;
  std::shared_ptr<UpdateChecker> checker = CData::Instance().GetUpdateChecker();
  // Here the updater starts without a click, and only below the minimum version; being merely
  // older than the latest is not enough.
  if (checker && checker->IsOlderThanMinimum())
    LaunchUpdater();
}

void CClassListDlg::ShowHeadPicture() {
  const std::string& url = CUserData::Instance().GetHeadUrl();
  std::string file = GetCacheFilePath(url);
  std::error_code error;
  if (!file.empty() && std::filesystem::exists(file, error))
    m_headImg->SetBkImage(Utf8ToWide(file));
  else if (!DownFile(url, GetHWND(), WM_PICTURE_DOWNLOADED, kHeadPicture, file))
    m_headImg->SetBkImage(L"headerDefalut.png");
}

void CClassListDlg::AfterLogin() {
  ShowHeadPicture();
  m_btnName->SetText(Utf8ToWide(CUserData::Instance().GetUserName()));
  ShowWindow(true);
  BringToFront();
  // The window is already visible by now, so the classes may appear later, as the months arrive.
  RequestMonthsOrShow();
}
