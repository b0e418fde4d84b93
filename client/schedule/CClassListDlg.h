#pragma once
// The class list window: the month calendar with its navigation, the selected day's
// classes from the month cache (CUserData), the user's head picture and name, the menu
// (settings, about, logout), refresh, and the update check about ten seconds after the
// computer woke up. Months are fetched through the user web service; their results come
// back through the classroom window, which calls OnMonthArrived.
#include "CControlFinder.h"
#include "WindowImplBase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ClassRecord;
class CAboutAppDlg;
class CalendarUI;
class CResumeWatcher;
class CButtonUI;
class CComboUI;
class CExitAppDlg;
class CLabelUI;
class ClassListCtrl;
class CSettingAppDlg;
struct MsgPayload;

class CClassListDlg : public WindowImplBase {
public:
  static constexpr UINT kSecondTimer = 1;
  static constexpr UINT kSecondTimerMs = 1000;
  static constexpr int kResumeTicks = 9;
  static constexpr WPARAM kHeadPicture = 1;
  static constexpr WPARAM kClassPicture = 2;
  static constexpr int kMenuSettings = 100;
  static constexpr int kMenuAbout = 101;
  static constexpr int kMenuLogout = 102;

  // Asks the user `text`; `yes` runs only when the user agrees (the early-entry question).
  using Confirm = std::function<void(HWND owner, const std::wstring& text, std::function<void()> yes)>;

  CClassListDlg();
  ~CClassListDlg() override;

  std::wstring GetSkinFile() override { return L"ClassListDlg.xml"; }
  std::wstring GetWindowClassName() const override { return L"ClassListDlg"; }
  CControlUI* CreateControl(const std::wstring& className) override;
  void InitWindow() override;
  void Notify(TNotifyUI& msg) override;
  void OnClick(TNotifyUI& msg) override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  void SetConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

  // After a successful login: head picture, name, the months around the selected day,
  // then the window is shown.
  void AfterLogin();
  // A month's classes arrived (records may be null when count is 0).
  void OnMonthArrived(int monthKey, const ClassRecord* records, int count);
  // Rebuilds the calendar markers and the selected day's items from the month cache;
  // nothing happens until the three months around the selected day are all cached.
  void ShowClasses();
  // Logout: the calendar back on today, the list empty, the window hidden.
  void Reset();
  // The service answered an entry (either way): the enter buttons work again.
  void EnterAnswered();

  CalendarUI* Calendar() const { return m_calendar; }
  ClassListCtrl* List() const { return m_list; }
  int ResumeCounter() const { return m_resumeCounter; }

private:
  void FillDateBoxes();
  void OnDateBoxChanged();
  void OnMonthButton(int step);
  void OnToday();
  void OnDayClicked();
  void RefreshHeader();
  void UpdateTodayButton();
  void RequestMonthsOrShow();
  std::wstring PictureFor(const ClassRecord& record);
  void OnEnterClicked(CControlUI* button);
  void EnterClass(CControlUI* button);
  void OnRefresh();
  void OnClose();
  void ToggleMaximised();
  void OpenMenu();
  void OnMenuCommand(WPARAM command);
  void OnPicture(WPARAM kind, const MsgPayload* payload);
  void OnSecond();
  void OnUpdateMessage(WPARAM kind, LPARAM record);
  void ShowHeadPicture();
  std::vector<int> AroundSelectedDay() const;
  template <class T>
  T* Find(const wchar_t* name) {
    return m_finder.Find<T>(GetPaintManagerUI(), name);
  }
  template <class Dialog>
  void ShowOwnedDialog(std::unique_ptr<Dialog>& dialog);

  CalendarUI* m_calendar = nullptr;
  ClassListCtrl* m_list = nullptr;
  CComboUI* m_year = nullptr;
  CComboUI* m_month = nullptr;
  CButtonUI* m_btnToday = nullptr;
  CButtonUI* m_btnMax = nullptr;
  CButtonUI* m_btnName = nullptr;
  CButtonUI* m_btnRefresh = nullptr;
  CLabelUI* m_labDay = nullptr;
  CLabelUI* m_labDayInfo = nullptr;
  CLabelUI* m_labDayInfo2 = nullptr;
  CControlUI* m_headImg = nullptr;
  CControlUI* m_refreshTip = nullptr;
  CControlUI* m_noClassLay = nullptr;
  CControlFinder m_finder{"CClassListDlg::InitWindow"};
  int m_startKey = 0;  // the date shown when the window was built
  int m_resumeCounter = 0;
  Confirm m_confirm;
  std::unique_ptr<CExitAppDlg> m_exitDlg;
  std::unique_ptr<CSettingAppDlg> m_settingDlg;
  std::unique_ptr<CAboutAppDlg> m_aboutDlg;
  std::unique_ptr<CResumeWatcher> m_resume;
};
