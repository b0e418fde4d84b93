// The calendar control, the class list's live states, and the login, class list, exit and
// settings windows on the offscreen platform, driven through the toolkit's input path.
#include "AppPaths.h"
#include "CAboutAppDlg.h"
#include "CAutoStart.h"
#include "CButtonUI.h"
#include "CClassListDlg.h"
#include "CComboUI.h"
#include "CEditUI.h"
#include "CExitAppDlg.h"
#include "CLabelUI.h"
#include "CLoginDlg.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CPelora.h"
#include "CSettingAppDlg.h"
#include "CSettings.h"
#include "CUserData.h"
#include "CalendarUI.h"
#include "ClassListCtrl.h"
#include "TempDataDir.h"
#include "UITestDriver.h"
#include "MsgPayload.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// Both statics are initialised on the first call, so one temporary directory serves the whole test
// process and its data folder is created once. WindowsTest::SetUp calls this before it asks for
// the settings path.
TempDataDir& Home() {
  static TempDataDir home;
  static const bool made = fs::create_directories(home.DataHome() / "LumoraStu");
  (void)made;
  return home;
}

// Records what the windows ask of the user web service; the protected form is the text
// behind a marker, so a test sees what was stored.
class CRecordingPelora : public CPelora {
public:
  // The key becomes part of the stored text: with key K, the text abc is kept as sealed:Kabc.
  std::wstring EncodeText(const std::wstring& text, const std::wstring& key) override { return L"sealed:" + key + text; }
  // Undoes EncodeText by cutting off the marker and key. Text that does not begin with exactly
  // that prefix, for instance because it was sealed under another key, gives an empty string, so a
  // mismatch shows up as a missing password.
  std::wstring DecodeText(const std::wstring& text, const std::wstring& key) override {
    std::wstring prefix = L"sealed:" + key;
    return text.rfind(prefix, 0) == 0 ? text.substr(prefix.size()) : std::wstring();
  }
  void ResultDone(int, UserPayload*) override {}
  // User and password are joined with a slash so that a test can compare one string; the third
  // argument is not recorded.
  void LoginUser(const std::string& user, const std::string& password, const std::string&) override {
    logins.push_back(user + "/" + password);
  }
  void RequestMonthClasses(int monthKey) override { months.push_back(monthKey); }
  // Both ways of entering a class write the record's url to the same list, so a test sees how many
  // entries were requested whichever of the two the window picked.
  void EnterClass(const ClassRecord& record) override { entered.push_back(record.url); }
  void EnterClassMain(const ClassRecord& record) override { entered.push_back(record.url); }
  void ReportLiveTime(std::int64_t, const std::string&, std::int64_t, std::int64_t, std::int64_t,
                      std::int64_t) override {}
  void ReportOnlineTime(std::int64_t, const std::string&, std::int64_t, std::int64_t, std::int64_t,
                        std::int64_t) override {}

  std::vector<std::string> logins;
  std::vector<int> months;
  std::vector<std::string> entered;
};

class WindowsTest : public ::testing::Test {
protected:
  // Removes the settings file and the autostart entry left by an earlier test, so that tests start
  // from the stored defaults. The application object is set up here, before a derived fixture or
  // test creates its window.
  void SetUp() override {
    Home();
    // The error code overload keeps a file that does not exist from throwing; the result is
    // deliberately not looked at.
    std::error_code error;
    fs::remove(CSettings::GetConfigPath(false), error);
    fs::remove(CAutoStart::EntryPath(), error);
    CPaintManagerUI::EnsureApplication();
    // LUMORA_BIN_DIR has to be set, because a std::string must not be built from a null pointer.
    // The path is widened char by char below, which is right for ASCII paths.
    std::string skins = std::string(std::getenv("LUMORA_BIN_DIR")) + "/DlgRes/";
    CPaintManagerUI::SetResourcePath(std::wstring(skins.begin(), skins.end()));
    CUserData::Instance().ClearMonths();
    // The service is registered by address and the fixture keeps ownership, so TearDown has to
    // withdraw it before m_service is destroyed.
    CUserData::Instance().SetService(&m_service);
  }
  // Runs before the fixture's members are destroyed, so a window held by a derived fixture is
  // taken down with no service registered.
  void TearDown() override { CUserData::Instance().SetService(nullptr); }

  // Saves a picture for a person to look at, and does so when LUMORA_SCHEDULE_PNG_DIR is set;
  // otherwise it does nothing. The result is not checked, so a failed save does not fail the test.
  static void Keep(CWindowWnd& window, const std::string& name) {
    if (const char* folder = std::getenv("LUMORA_SCHEDULE_PNG_DIR"))
      uitest::SaveWindowPng(window, std::string(folder) + "/" + name);
  }

  CRecordingPelora m_service;
};

// Converts local wall clock time to seconds since the epoch. std::tm counts years from 1900 and
// months from 0, so May 2026 is stored as 126 and 4.
std::int64_t LocalTime(int year, int month, int day, int hour, int minute, int second = 0) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  // A negative value lets mktime work out whether summer time applies on that date; 0 would shift
  // the result by an hour for summer dates in zones that have it.
  when.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&when));
}

// The darkest grey level (0 black .. 255 white) the window shows inside `area`.
int DarkestIn(CWindowWnd& window, const RECT& area) {
  // Handles waiting events first, so that the picture shows the state the test has just set up.
  uitest::PumpPending();
  std::string file = (Home().Root() / "darkest.png").string();
  // A failed save gives -1, which lies outside the grey range and so cannot be mistaken for a
  // measured level.
  if (!uitest::SaveWindowPng(window, file))
    return -1;
  QImage shot(QString::fromStdString(file));
  // Starting from white means that an area without pixels yields 255. The right and bottom edges
  // are exclusive, as usual for a RECT.
  int darkest = 255;
  for (long y = area.top; y < area.bottom; ++y)
    for (long x = area.left; x < area.right; ++x)
      darkest = std::min(darkest, qGray(shot.pixel(static_cast<int>(x), static_cast<int>(y))));
  return darkest;
}

// Builds a record in which only the url and the two times vary. The timeText is a fixed string and
// does not follow start and end, so tests must not compare the two.
ClassRecord Class(const std::string& url, std::int64_t start, std::int64_t end) {
  ClassRecord record;
  record.url = url;
  record.courseName = "数学思维训练";
  record.lessonTitle = "第3讲";
  record.start = start;
  record.end = end;
  record.teacher = "王老师";
  record.signUps = 30;
  record.timeText = "19:00-20:30";
  return record;
}

// ---- calendar ------------------------------------------------------------------------

TEST(CalendarTest, MonthsStartOnTheRightCellAndEndAfterTheirLastDay) {
  // The grid begins on Monday and cells count from 0. February 2026 begins on a Sunday, so its 1st
  // sits in cell 6 and cell 0 shows 31 - 5 = 26 January. Its 28th sits in cell 6 + 28 - 1 = 33,
  // and cell 34 shows the 1st of March.
  struct Case {
    int year, month, firstCell, days;
    const wchar_t* cellZero;
  } cases[] = {
      {2026, 6, 0, 30, L"1"},    // begins on a Monday: no leading days
      {2026, 2, 6, 28, L"26"},   // begins on a Sunday: six days of January first
      {2024, 2, 3, 29, L"29"},   // leap February, begins on a Thursday
      {2026, 12, 1, 31, L"30"},  // December: the grid runs into January of the next year
  };
  // One control serves all cases, so the loop also checks that SetDate rebuilds the grid
  // completely when it jumps between years.
  CalendarUI calendar;
  for (const Case& c : cases) {
    calendar.SetDate(c.year, c.month, 1);
    EXPECT_EQ(calendar.GetCellDayText(0), c.cellZero) << c.year << "-" << c.month;
    EXPECT_EQ(calendar.FindCell(CalendarUI::DateKey(c.year, c.month, 1)), c.firstCell);
    EXPECT_EQ(calendar.FindCell(CalendarUI::DateKey(c.year, c.month, c.days)), c.firstCell + c.days - 1);
    EXPECT_EQ(calendar.GetCellDayText(c.firstCell + c.days), L"1");
    EXPECT_EQ(calendar.GetCellDayText(c.firstCell), L"1");
  }
  // Relies on the last case still being shown. December 2026 begins in cell 1, so its 31st is in
  // cell 31 and 1 January 2027 follows in cell 32.
  EXPECT_EQ(calendar.FindCell(CalendarUI::DateKey(2027, 1, 1)), 32);
}

TEST(CalendarTest, CellsShowLunarTextsAndFestivalsInTheirColours) {
  CalendarUI calendar;
  // Today is pinned to a fixed date, so the expected colours do not depend on the day the test
  // runs.
  calendar.SetToday(2026, 2, 10);
  calendar.SetDate(2026, 2, 5);
  int newYear = calendar.FindCell(CalendarUI::DateKey(2026, 2, 17));
  EXPECT_EQ(calendar.GetCellLunarText(newYear), L"春节");
  EXPECT_EQ(calendar.GetCellLunarColor(newYear), CalendarUI::kFestivalText);
  // A solar term replaces the lunar day text but keeps the ordinary grey; the festival above has a
  // colour of its own.
  int term = calendar.FindCell(CalendarUI::DateKey(2026, 2, 4));
  EXPECT_EQ(calendar.GetCellLunarText(term), L"立春");
  EXPECT_EQ(calendar.GetCellLunarColor(term), CalendarUI::kGreyText);
  EXPECT_EQ(calendar.GetCellBkColor(calendar.FindCell(CalendarUI::DateKey(2026, 2, 10))), CalendarUI::kTodayBack);
  EXPECT_EQ(calendar.GetCellBorderColor(calendar.FindCell(CalendarUI::DateKey(2026, 2, 5))),
            CalendarUI::kSelectedBorder);
  int year, month, day;
  // The date comes back through the three arguments and the weekday as the return value. The lunar
  // text below fits the festival: 5 February is twelve days before the new year, and a twelfth
  // month of 29 days makes that its 18th.
  EXPECT_EQ(calendar.GetSelectedDate(year, month, day), L"星期四");
  EXPECT_EQ(calendar.GetSelectedLunarText(), L"腊月十八");

  // Past the lunar tables only the Gregorian festivals remain.
  calendar.SetDate(2045, 3, 8);
  EXPECT_EQ(calendar.GetCellLunarText(calendar.FindCell(CalendarUI::DateKey(2045, 3, 9))), L"");
  EXPECT_EQ(calendar.GetSelectedLunarText(), L"");
}

TEST(CalendarTest, DatesAreClampedAndMonthKeysCrossTheYear) {
  CalendarUI calendar;
  calendar.SetDate(2026, 1, 31);
  // Offsets of -1 and 1 give the neighbouring months as year * 100 + month, so the month before
  // January 2026 is 202512.
  EXPECT_EQ(calendar.GetMonthKey(-1), 202512);
  EXPECT_EQ(calendar.GetMonthKey(1), 202602);
  // A value that is not one of those offsets comes back unchanged.
  EXPECT_EQ(calendar.GetMonthKey(5), 5);
  // The day is cut to the length of the month: 31 April becomes the 30th, giving the key 20260430.
  calendar.SetDate(2026, 4, 31);
  EXPECT_EQ(calendar.GetSelectedKey(), 20260430);
  calendar.SetDate(1999, 5, 1);
  EXPECT_EQ(calendar.GetShownYear(), 2000);
  // The year is held at 3000 and day 40 becomes 31. The key of the following month may still lie
  // beyond the last year that can be shown, here 300101.
  calendar.SetDate(3001, 12, 40);
  EXPECT_EQ(calendar.GetShownYear(), 3000);
  EXPECT_EQ(calendar.GetSelectedKey(), 30001231);
  EXPECT_EQ(calendar.GetMonthKey(1), 300101);
}

TEST(ClassListStateTest, TheStateFollowsTheClock) {
  // The class runs from 19:00 to 20:00. The first two cases below pin the end of the live state to
  // three hours after the class ends: 22:59:59 is still live and 23:00:01 is over.
  std::int64_t start = LocalTime(2026, 5, 10, 19, 0), end = LocalTime(2026, 5, 10, 20, 0);
  // The cases go on to cover the time before the start. The button is hidden four days ahead and
  // usable two days ahead; the countdown is absent two hours ahead and present at 40 minutes. At
  // the exact start it reads 00:00, and the live state begins one second later.
  struct Case {
    std::int64_t now;
    const wchar_t* text;
    bool visible, enabled;
  } cases[] = {
      {LocalTime(2026, 5, 10, 22, 59, 59), L"<i daytip5.png>直播中", true, true},
      {LocalTime(2026, 5, 10, 23, 0, 1), L"<i daytip4.png>已结束", false, false},
      {start - 2 * 86400, L"<i daytip6.png>未开始", true, true},
      {start - 4 * 86400, L"<i daytip6.png>未开始", false, false},
      {start - 2 * 3600, L"<i daytip6.png>未开始", true, true},
      {start - 40 * 60, L"<i daytip6.png>倒计时 40:00", true, true},
      {start - 1, L"<i daytip6.png>倒计时 00:01", true, true},
      {start, L"<i daytip6.png>倒计时 00:00", true, true},
      {start + 1, L"<i daytip5.png>直播中", true, true},
  };
  for (const Case& c : cases) {
    ClassListCtrl::LiveState state = ClassListCtrl::StateAt(c.now, start, end);
    // The message prints the seconds relative to the start, which identifies the failing case.
    EXPECT_EQ(state.text, c.text) << c.now - start;
    EXPECT_EQ(state.buttonVisible, c.visible) << c.now - start;
    EXPECT_EQ(state.buttonEnabled, c.enabled) << c.now - start;
  }
}

// ---- class list window ---------------------------------------------------------------

class ClassListTest : public WindowsTest {
protected:
  // The base part runs first, so the recording service is registered and old settings are gone
  // before the window is created.
  void SetUp() override {
    WindowsTest::SetUp();
    ASSERT_TRUE(m_window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1380, 720));
    // Today is taken from the window's calendar, not from a separate clock reading, so the test
    // and the control agree on the date even if midnight passes in between.
    m_window.Calendar()->GetToday(m_year, m_month, m_day);
  }
  // The three months around today, with `classes` in today's month.
  void Deliver(const std::vector<ClassRecord>& classes) {
    // Month keys are year * 100 + month, so plain addition breaks at the ends of the year. January
    // 2026 is 202601 and needs 202512 before it; December 2026 is 202612 and needs 202701 after
    // it.
    int key = m_year * 100 + m_month;
    int before = m_month == 1 ? (m_year - 1) * 100 + 12 : key - 1;
    int after = m_month == 12 ? (m_year + 1) * 100 + 1 : key + 1;
    // The neighbouring months are answered as empty with a null pointer and a count of 0. Today's
    // month comes last and carries the records.
    m_window.OnMonthArrived(before, nullptr, 0);
    m_window.OnMonthArrived(after, nullptr, 0);
    m_window.OnMonthArrived(key, classes.data(), static_cast<int>(classes.size()));
  }
  std::int64_t Today(int hour, int minute) const { return LocalTime(m_year, m_month, m_day, hour, minute); }

  CClassListDlg m_window;
  int m_year = 0, m_month = 0, m_day = 0;
};

TEST_F(ClassListTest, AfterLoginTheThreeMonthsAroundTodayAreRequested) {
  m_window.AfterLogin();
  // This has to be an ASSERT, since the next check reads index 1. Today's month is expected in the
  // middle, between its neighbours.
  ASSERT_EQ(m_service.months.size(), 3u);
  EXPECT_EQ(m_service.months[1], m_year * 100 + m_month);
  EXPECT_TRUE(m_window.IsVisible());
}

TEST_F(ClassListTest, TheSelectedDayListsItsClassesAndMarksTheCalendar) {
  std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  // Picks a day in the current month that is never today: the 1st, or the 2nd when today is the
  // 1st.
  int otherDay = m_day == 1 ? 2 : 1;
  ClassRecord later = Class("later", Today(23, 59), Today(23, 59) + 60);
  later.pictureUrl = "http://127.0.0.1:1/later.png";
  // The lower bound keeps the live class on today's date during the first minute after midnight,
  // when now - 60 would fall on yesterday.
  Deliver({Class("live", std::max(now - 60, Today(0, 0)), now + 3600),
           Class("other-day", LocalTime(m_year, m_month, otherDay, 10, 0), LocalTime(m_year, m_month, otherDay, 11, 0)),
           later});
  ClassListCtrl* list = m_window.List();
  // The class on the other day is left out. The live one comes first because it starts before
  // 23:59.
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_TRUE(list->IsVisible());
  EXPECT_FALSE(m_window.FindControl(L"NoClassLay")->IsVisible());
  EXPECT_EQ(list->StateLabel(0)->GetText(), L"<i daytip5.png>直播中");
  EXPECT_EQ(list->EnterButton(0)->GetName(), L"live");
  CalendarUI* calendar = m_window.Calendar();
  EXPECT_EQ(calendar->GetCellMarker(calendar->FindCell(CalendarUI::DateKey(m_year, m_month, m_day))), L"daytip2.png");
  // The marker depends on which side of today the day lies, so the expected picture changes with
  // the date of the run.
  EXPECT_EQ(calendar->GetCellMarker(calendar->FindCell(CalendarUI::DateKey(m_year, m_month, otherDay))),
            otherDay < m_day ? L"daytip1.png" : L"daytip3.png");

  // Entering the live class asks the service of its brand, once.
  m_window.ShowWindow(true);
  // A control has no width until the window has been laid out, and a click needs a place to land.
  // The other tests wait in the same way before their first click.
  ASSERT_TRUE(uitest::PumpUntil([&] { return list->EnterButton(0)->GetWidth() > 0; }));
  ASSERT_TRUE(uitest::Click(list->EnterButton(0)));
  EXPECT_EQ(m_service.entered, std::vector<std::string>{"live"});
  // The button stays disabled until EnterAnswered reports that the request is finished, which
  // keeps a second click from sending another one.
  EXPECT_FALSE(list->EnterButton(0)->IsEnabled());
  m_window.EnterAnswered();
  EXPECT_TRUE(list->EnterButton(0)->IsEnabled());

  // Class pictures: the default until the download arrives, then the downloaded file on
  // every item of that address.
  EXPECT_EQ(list->Picture(1)->GetBkImage(), L"classDefalut.png");
  // The payload carries the local file in s0 and the address it came from in s1. Items are matched
  // by address, so the live class, which has no pictureUrl, keeps its default picture. Ownership
  // moves into the posted message.
  auto done = std::make_unique<MsgPayload>();
  done->s0 = "/tmp/class-picture.png";
  done->s1 = "http://127.0.0.1:1/later.png";
  PostMessage(m_window.GetHWND(), WM_PICTURE_DOWNLOADED, CClassListDlg::kClassPicture, std::move(done));
  EXPECT_TRUE(uitest::PumpUntil([&] { return list->Picture(1)->GetBkImage() == L"/tmp/class-picture.png"; }));
  EXPECT_EQ(list->Picture(0)->GetBkImage(), L"classDefalut.png");
}

TEST_F(ClassListTest, ADayWithoutClassesShowsTheEmptyHint) {
  // An answer with no records differs from no answer: the month has arrived, and the hint takes
  // the place of the list.
  Deliver({});
  EXPECT_TRUE(m_window.FindControl(L"NoClassLay")->IsVisible());
  EXPECT_FALSE(m_window.List()->IsVisible());
  m_window.ShowWindow(true);
  Keep(m_window, "class-list-empty.png");
}

TEST_F(ClassListTest, ADayListsItsClassesByTime) {
  // Delivered out of order on purpose. The enter button is named after the class url, so reading
  // the names row by row gives the displayed order.
  Deliver({Class("evening", Today(19, 0), Today(20, 0)), Class("morning", Today(9, 0), Today(10, 0)),
           Class("afternoon", Today(14, 0), Today(15, 0))});
  ClassListCtrl* list = m_window.List();
  ASSERT_EQ(list->GetCount(), 3);
  std::vector<std::wstring> order;
  for (int k = 0; k < 3; ++k)
    order.push_back(list->EnterButton(k)->GetName());
  EXPECT_EQ(order, (std::vector<std::wstring>{L"morning", L"afternoon", L"evening"}));
}

TEST_F(ClassListTest, TwoHundredClassesOnOneDayScroll) {
  std::vector<ClassRecord> classes;
  // Starts are a minute apart from 8:00, so the last one is at 11:19 and ends 50 minutes later;
  // all 200 stay on today's date. The record with start 0 belongs to 1970 or, west of Greenwich,
  // 1969, hence a count of 200 and not 201.
  for (int k = 0; k < 200; ++k)
    classes.push_back(Class("c" + std::to_string(k), Today(8, 0) + k * 60, Today(8, 0) + k * 60 + 3000));
  classes.push_back(Class("broken", 0, -5));  // a record with nonsense times stays harmless
  Deliver(classes);
  m_window.ShowWindow(true);
  ClassListCtrl* list = m_window.List();
  ASSERT_EQ(list->GetCount(), 200);
  ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetScrollRange().cy > 0; }));
  // A delta of -120 is one wheel notch towards the user, which moves the list down.
  uitest::Wheel(m_window, uitest::CenterOf(list), -120);
  EXPECT_TRUE(uitest::PumpUntil([&] { return list->GetScrollPos().cy > 0; }));
  Keep(m_window, "class-list-200.png");
}

TEST_F(ClassListTest, AGreyDayOfTheNextMonthIsSelectedWhileTheMonthStays) {
  Deliver({});
  m_window.ShowWindow(true);
  CalendarUI* calendar = m_window.Calendar();
  int nextYear = m_month == 12 ? m_year + 1 : m_year, nextMonth = m_month == 12 ? 1 : m_month + 1;
  // The last cell always belongs to the next month.
  ASSERT_TRUE(uitest::PumpUntil([&] { return calendar->GetWidth() > 0; }));
  auto* lastCell = static_cast<CContainerUI*>(calendar->GetItemAt(CalendarUI::kCells - 1));
  ASSERT_TRUE(uitest::Click(lastCell));
  // Dividing the key by 100 drops the day, so 20270110 becomes 202701. The selection moves to the
  // next month while the shown month stays as it was.
  EXPECT_EQ(calendar->GetSelectedKey() / 100, nextYear * 100 + nextMonth);
  EXPECT_EQ(calendar->GetShownMonth(), m_month);
  // The remainder is a plain number, so the label shows the day without a leading zero.
  EXPECT_EQ(static_cast<CLabelUI*>(m_window.FindControl(L"labDay"))->GetText(),
            std::to_wstring(calendar->GetSelectedKey() % 100));
  // The button appears when another day is selected and goes away again once it has brought the
  // selection back to today.
  EXPECT_TRUE(m_window.FindControl(L"btnToday")->IsVisible());
  ASSERT_TRUE(uitest::Click(static_cast<CControlUI*>(m_window.FindControl(L"btnToday"))));
  EXPECT_EQ(calendar->GetSelectedKey(), CalendarUI::DateKey(m_year, m_month, m_day));
  EXPECT_FALSE(m_window.FindControl(L"btnToday")->IsVisible());
}

TEST_F(ClassListTest, TheMonthButtonsStopAtTheEndsOfTheYear) {
  auto* months = static_cast<CComboUI*>(m_window.FindControl(L"cmbMonth"));
  m_window.ShowWindow(true);
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_window.FindControl(L"btnRight")->GetWidth() > 0; }));
  CButtonUI* left = static_cast<CButtonUI*>(m_window.FindControl(L"btnLeft"));
  CButtonUI* right = static_cast<CButtonUI*>(m_window.FindControl(L"btnRight"));
  // Items count from 0, so index 11 is December and index 0 further down is January.
  months->SelectItem(11);
  ASSERT_EQ(m_window.Calendar()->GetShownMonth(), 12);
  // December's ">" cannot go on and shows it: disabled and drawn in the pale border grey.
  EXPECT_FALSE(right->IsEnabled());
  EXPECT_TRUE(left->IsEnabled());
  // Checks the drawing as well as the flag: above 200 means the button's area holds no dark pixel,
  // while the enabled arrow must have some pixel below 140.
  EXPECT_GT(DarkestIn(m_window, right->GetPos()), 200);
  EXPECT_LT(DarkestIn(m_window, left->GetPos()), 140);
  // The click is delivered but must have no effect. The year is checked too, because stepping on
  // into the next January would be the likely mistake.
  ASSERT_TRUE(uitest::Click(right));
  EXPECT_EQ(m_window.Calendar()->GetShownMonth(), 12);
  EXPECT_EQ(m_window.Calendar()->GetShownYear(), m_year);
  months->SelectItem(0);
  EXPECT_FALSE(left->IsEnabled());
  EXPECT_TRUE(right->IsEnabled());
  ASSERT_TRUE(uitest::Click(left));
  EXPECT_EQ(m_window.Calendar()->GetShownMonth(), 1);
  ASSERT_TRUE(uitest::Click(m_window.FindControl(L"btnRight")));
  EXPECT_EQ(m_window.Calendar()->GetShownMonth(), 2);
  // Moving to February asks for January, February and March.
  EXPECT_NE(std::find(m_service.months.begin(), m_service.months.end(), m_year * 100 + 3), m_service.months.end());
}

TEST_F(ClassListTest, ClosingWithoutTipAndWithoutExitMinimises) {
  // With the tip off, closing does not ask first; with exit off it falls back to minimising. Both
  // are written out here because SetUp has removed the stored settings.
  CSettings::SetInt(SettingKey::IsCloseTip, 0);
  CSettings::SetInt(SettingKey::IsCloseExit, 0);
  m_window.ShowWindow(true);
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_window.FindControl(L"btnClose")->GetWidth() > 0; }));
  ASSERT_TRUE(uitest::Click(m_window.FindControl(L"btnClose")));
  EXPECT_TRUE(uitest::PumpUntil([&] { return m_window.IsMinimized(); }));
}

TEST_F(ClassListTest, WakingUpStartsTheResumeCount) {
  EXPECT_EQ(m_window.ResumeCounter(), 0);
  // The message goes straight to the window without passing through the queue, so the counter can
  // be read right after the call.
  m_window.Dispatch(WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
  EXPECT_EQ(m_window.ResumeCounter(), 1);
}

// ---- login window --------------------------------------------------------------------

class LoginTest : public WindowsTest {
protected:
  // Opening is separate from SetUp because the window reads the stored account while it is
  // created; a test has to write its settings before calling this.
  void Open() { ASSERT_TRUE(m_login.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 420, 520)); }
  // Gives a null pointer when the control is missing or is of another type.
  template <class T>
  T* Get(const wchar_t* name) {
    return dynamic_cast<T*>(m_login.FindControl(name));
  }
  CLoginDlg m_login;
};

TEST_F(LoginTest, EmptyFieldsShowATipAndSendNothing) {
  Open();
  ASSERT_TRUE(uitest::PumpUntil([&] { return m_login.IsVisible() && Get<CButtonUI>(L"loginBtn")->GetWidth() > 0; }));
  ASSERT_TRUE(uitest::Click(Get<CEditUI>(L"accountedit")));
  uitest::TypeText(m_login, L"student");
  // Only the account has been filled in. The click stores the user name all the same, shows the
  // tip and leaves the button enabled for another try.
  ASSERT_TRUE(uitest::Click(Get<CButtonUI>(L"loginBtn")));
  EXPECT_EQ(Get<CLabelUI>(L"MsgTipLab")->GetText(), L"username or password is empty");
  EXPECT_TRUE(m_service.logins.empty());
  EXPECT_TRUE(Get<CButtonUI>(L"loginBtn")->IsEnabled());
  EXPECT_EQ(CSettings::GetString(SettingKey::UserName, L""), L"student");

  ASSERT_TRUE(uitest::Click(Get<CEditUI>(L"pwdedit")));
  uitest::TypeText(m_login, L"secret");
  // Clicking the password field moved the focus there, so the two borders have swapped colours and
  // the picture beside the password is the highlighted one.
  EXPECT_EQ(Get<CEditUI>(L"accountedit")->GetBorderColor(), CLoginDlg::kBlurColor);
  EXPECT_EQ(Get<CEditUI>(L"pwdedit")->GetBorderColor(), CLoginDlg::kFocusColor);
  EXPECT_EQ(Get<CControlUI>(L"pwdimg")->GetBkImage(), L"userpassword2.png");
  ASSERT_TRUE(uitest::Click(Get<CButtonUI>(L"loginBtn")));
  EXPECT_EQ(m_service.logins, std::vector<std::string>{"student/secret"});
  // The button stays disabled while the answer is awaited; ShowTip, which reports a failure,
  // enables it again.
  EXPECT_FALSE(Get<CButtonUI>(L"loginBtn")->IsEnabled());
  EXPECT_EQ(CSettings::GetString(SettingKey::UserPawd, L"", 512), L"sealed:Lm8s2Qv7secret");
  m_login.ShowTip(L"用户名或密码错误");
  EXPECT_TRUE(Get<CButtonUI>(L"loginBtn")->IsEnabled());
  Keep(m_login, "login-tip.png");
}

TEST_F(LoginTest, UncheckingRememberClearsTheStoredPasswordAtTheNextClick) {
  CSettings::SetString(SettingKey::UserName, L"student");
  CSettings::SetString(SettingKey::UserPawd, L"sealed:Lm8s2Qv7secret");
  Open();
  EXPECT_EQ(Get<CEditUI>(L"pwdedit")->GetText(), L"secret");
  ASSERT_TRUE(uitest::PumpUntil([&] { return Get<COptionUI>(L"SavePwdChk")->GetWidth() > 0; }));
  ASSERT_TRUE(uitest::Click(Get<COptionUI>(L"SavePwdChk")));
  // The choice is stored at once, but the password is not wiped until the next login click.
  EXPECT_EQ(CSettings::GetInt(SettingKey::SavePawd, 1), 0);
  // Emptied so that the click below clears the stored value without sending a login.
  Get<CEditUI>(L"pwdedit")->SetText(L"");
  ASSERT_TRUE(uitest::Click(Get<CButtonUI>(L"loginBtn")));
  // The fallback x tells a stored empty value from a missing entry.
  EXPECT_EQ(CSettings::GetString(SettingKey::UserPawd, L"x", 512), L"");
  EXPECT_TRUE(m_service.logins.empty());
}

TEST_F(LoginTest, AutomaticLoginRunsWithoutShowingTheWindow) {
  CSettings::SetInt(SettingKey::AutoLogin, 1);
  CSettings::SetString(SettingKey::UserName, L"student");
  CSettings::SetString(SettingKey::UserPawd, L"sealed:Lm8s2Qv7secret");
  Open();
  EXPECT_TRUE(m_login.AutoLoginStarted());
  // The login has already been sent when Create returns, without a click or a pump of the queue.
  EXPECT_EQ(m_service.logins, std::vector<std::string>{"student/secret"});
  // Lets a queued request to show the window run, so that the check below would notice it.
  uitest::PumpPending();
  EXPECT_FALSE(m_login.IsVisible());
  // A failure brings the window up with its reason.
  m_login.ShowTip(L"无法连接账号服务");
  EXPECT_TRUE(m_login.IsVisible());
}

TEST_F(LoginTest, AutomaticLoginWithoutAPasswordShowsTheWindowAndSendsNothing) {
  CSettings::SetInt(SettingKey::AutoLogin, 1);
  CSettings::SetString(SettingKey::UserName, L"student");
  // No password was stored, so the automatic login has nothing to send and the window must appear
  // for the user to type one.
  Open();
  EXPECT_TRUE(m_service.logins.empty());
  EXPECT_TRUE(uitest::PumpUntil([&] { return m_login.IsVisible(); }));
  ASSERT_TRUE(uitest::PumpUntil([&] { return Get<COptionUI>(L"AutoLoginChk")->GetWidth() > 0; }));
  ASSERT_TRUE(uitest::Click(Get<COptionUI>(L"AutoLoginChk")));
  EXPECT_EQ(CSettings::GetInt(SettingKey::AutoLogin, 1), 0);
}

// ---- exit, settings and about dialogs -------------------------------------------------

template <class Dialog>
struct DialogFixture {
  Dialog dialog;
  // Creates and shows the dialog, then waits until its OK button has been laid out. The dialog
  // type therefore needs a control named btnOK.
  bool Open() {
    if (!dialog.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 500, 350))
      return false;
    dialog.ShowWindow(true);
    return uitest::PumpUntil([&] { return dialog.FindControl(L"btnOK")->GetWidth() > 0; });
  }
  COptionUI* Option(const wchar_t* name) { return dynamic_cast<COptionUI*>(dialog.FindControl(name)); }
};

TEST_F(WindowsTest, TheExitDialogWritesItsChoicesAtOnce) {
  DialogFixture<CExitAppDlg> exit;
  ASSERT_TRUE(exit.Open());
  // With nothing stored it offers what the settings dialog shows and the close does: minimise.
  EXPECT_TRUE(exit.Option(L"optMinSys")->IsSelected());
  EXPECT_FALSE(exit.Option(L"optExitApp")->IsSelected());
  ASSERT_TRUE(uitest::Click(exit.Option(L"optExitApp")));
  // The fallback given to GetInt is the opposite of the expected value here and below, so a choice
  // that was never written cannot pass as stored.
  EXPECT_EQ(CSettings::GetInt(SettingKey::IsCloseExit, 0), 1);
  ASSERT_TRUE(uitest::Click(exit.Option(L"optMinSys")));
  EXPECT_EQ(CSettings::GetInt(SettingKey::IsCloseExit, 1), 0);
  ASSERT_TRUE(uitest::Click(exit.Option(L"optSave")));
  // The box means that the choice is remembered, so ticking it turns the tip off and clearing it
  // turns the tip on again.
  EXPECT_EQ(CSettings::GetInt(SettingKey::IsCloseTip, 1), 0);
  ASSERT_TRUE(uitest::Click(exit.Option(L"optSave")));
  EXPECT_EQ(CSettings::GetInt(SettingKey::IsCloseTip, 0), 1);
  ASSERT_TRUE(uitest::Click(exit.Option(L"optExitApp")));
  EXPECT_EQ(CSettings::GetInt(SettingKey::IsCloseExit, 0), 1);
  Keep(exit.dialog, "exit-dialog.png");
}

TEST_F(WindowsTest, TheSettingsDialogSwitchesAutostartAndTheCloseChoice) {
  DialogFixture<CSettingAppDlg> settings;
  ASSERT_TRUE(settings.Open());
  EXPECT_TRUE(settings.Option(L"optMinSys")->IsSelected());
  EXPECT_FALSE(settings.Option(L"optAutoStart")->IsSelected());
  // A second round shows that autostart can be switched on again after being switched off, and it
  // ends in the off state.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(uitest::Click(settings.Option(L"optAutoStart")));
    EXPECT_TRUE(fs::exists(CAutoStart::EntryPath()));
    EXPECT_EQ(CSettings::GetInt(SettingKey::AutoStart, 0), 1);
    ASSERT_TRUE(uitest::Click(settings.Option(L"optAutoStart")));
    EXPECT_FALSE(fs::exists(CAutoStart::EntryPath()));
    EXPECT_EQ(CSettings::GetInt(SettingKey::AutoStart, 1), 0);
  }
  // Counts desktop entries in the whole folder, so one left under a different file name would be
  // noticed as well.
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(CAutoStart::EntryPath()).parent_path()))
    entries += entry.path().extension() == ".desktop";
  EXPECT_EQ(entries, 0u);
  ASSERT_TRUE(uitest::Click(settings.Option(L"optExitApp")));
  EXPECT_EQ(CSettings::GetInt(SettingKey::IsCloseExit, 0), 1);
  Keep(settings.dialog, "settings-dialog.png");
}

TEST_F(WindowsTest, TheAboutDialogWithoutACheckReportsTheFailure) {
  DialogFixture<CAboutAppDlg> about;
  ASSERT_TRUE(about.Open());
  EXPECT_EQ(static_cast<CLabelUI*>(about.dialog.FindControl(L"labVersion"))->GetText(), L"v1.0.0");
  auto* info = static_cast<CLabelUI*>(about.dialog.FindControl(L"labVerInfo"));
  // No update check has been run, so the dialog shows the failure text in the attention colour and
  // its button offers a plain confirmation.
  EXPECT_EQ(info->GetText(), L"获取远程版本失败!");
  EXPECT_EQ(info->GetTextColor(), CAboutAppDlg::kAttentionColor);
  EXPECT_EQ(about.dialog.FindControl(L"btnOK")->GetText(), L"确定");
  Keep(about.dialog, "about-dialog.png");
}

}  // namespace
