// Every skin of DlgRes laid out in real windows at the screen sizes students have, with the
// controls a class shows, run through the toolkit's layout check: nothing cut, no siblings on
// top of each other, no float over what the student reads or clicks, every text fits.
#include "CLayoutCheck.h"
#include "CPaintManagerUI.h"
#include "CTabLayoutUI.h"
#include "CalendarUI.h"
#include "ChildProcess.h"
#include "ClassListCtrl.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WindowImplBase.h"
#include "WindowStyles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace fs = std::filesystem;
using testsupport::BinDir;

namespace {

// A screen a student's window fills (resizable skins) or is centred on, in logical pixels
// (a screen's pixels divided by its scale).
struct TScreen {
  const char* name;
  long cx;
  long cy;
};
const TScreen kScreens[] = {{"800x600", 800, 600},
                            {"1366x768", 1366, 768},
                            {"1920x1080", 1920, 1080},
                            {"1366x768@1.5", 911, 512},
                            {"1920x1080@1.5", 1280, 720},
                            {"1920x1080@2", 960, 540}};

// A skin's window with the custom classes the real windows answer: the class list and the
// month for their items, a plain stretching box for the others (they draw inside their own rectangle).
class CSkinWnd : public WindowImplBase {
public:
  explicit CSkinWnd(std::wstring skin) : m_skin(std::move(skin)) {}
  std::wstring GetWindowClassName() const override { return L"SkinLayoutCheck"; }
  std::wstring GetSkinFile() override { return m_skin; }
  CControlUI* CreateControl(const std::wstring& cls) override {
    if (cls == L"ClassListCtrl")
      return new ClassListCtrl;
    if (cls == L"CalendarUI")
      return new CalendarUI;
    return new CContainerUI;
  }

private:
  std::wstring m_skin;
};

void Show(CPaintManagerUI& pm, std::initializer_list<const wchar_t*> names, bool visible = true) {
  for (const wchar_t* name : names)
    if (CControlUI* c = pm.FindControl(name))
      c->SetVisible(visible);
}

void SetText(CPaintManagerUI& pm, const wchar_t* name, const std::wstring& text) {
  if (CControlUI* c = pm.FindControl(name))
    c->SetText(text);
}

// What a class shows beyond the skin's first state: the classroom while class music plays,
// with unread questions and an announcement; a day with a class in the class list.
using TScene = std::function<void(CPaintManagerUI&)>;

void ClassInProgress(CPaintManagerUI& pm) {
         Show(pm, {L"expandDocLayout", L"createWhiteBoardLayout", L"btnSwitchWhiteboard", L"btnReturnSelect",
                   L"btnChooseTest", L"btnRecvPresent", L"labPresentNum", L"btnCloseSearch", L"searchUserList",
                   L"teacherVideoInteractLayout", L"teacherAudioInteractLayout", L"teacherCallOutLayout",
                   L"fullscreenPageCtrlLayout", L"lblChatCount", L"lblQustionCount", L"layoutPlayControl",
                   L"chatTeaMsg", L"btnSendMp3", L"expandChatLayout"},
              false);
         Show(pm, {L"btnPlayMusic", L"btnMsgTip", L"topMsgLayout", L"putTopMsg", L"btnHideTopMsg"});
         SetText(pm, L"btnMsgTip", L"12条新提问消息");
         SetText(pm, L"putTopMsg", L"今天的作业：第三单元练习，周五前交");
         SetText(pm, L"labWelcome", L"欢迎您:小明");
         SetText(pm, L"lblPageState", L"12/30");
         SetText(pm, L"lblTeacherUpCount", L"128");
         SetText(pm, L"labOnlineNum", L"41");
}

const std::multimap<std::string, TScene>& Scenes() {
  static const std::multimap<std::string, TScene> scenes = {
      {"ClassStudentDlg.xml", ClassInProgress},
      {"ClassStudentDlg.xml",
       [](CPaintManagerUI& pm) {
         ClassInProgress(pm);
         Show(pm, {L"putTopMsg"}, false);  // no announcement: the tip stands alone in its row
       }},
      {"ClassStudentDlg.xml",
       [](CPaintManagerUI& pm) {
         ClassInProgress(pm);
         // On stage: the student's state takes the place of the request to speak.
         Show(pm, {L"teacherAudioInteractLayout"});
         pm.FindControl(L"btnPubAVDev")->GetParent()->SetVisible(false);
         SetText(pm, L"lblStageState", L"你在台上 · 麦克风开 · 摄像头关");
       }},
      {"ClassStudentDlg.xml",
       [](CPaintManagerUI& pm) {
         ClassInProgress(pm);
         // Every button the board's row can hold, and a full voice level beside the music's graph.
         Show(pm, {L"btnChooseTest", L"btnReturnSelect", L"btnRecvPresent", L"labPresentNum",
                   L"createWhiteBoardLayout", L"btnSwitchWhiteboard", L"audioGraphCtrl"});
         SetText(pm, L"labPresentNum", L"x99");
         pm.FindControl(L"micStateCtrl")->SetFixedWidth(51);
       }},
      {"TestDeviceDlg.xml",
       [](CPaintManagerUI& pm) {
         Show(pm, {L"resolutionLayout", L"layoutShareDesktopArgument", L"outputVoiceLayout"}, false);
         SetText(pm, L"lblTips", L"未检测到摄像头和麦克风，请连接后重新打开");
       }},
      {"ClassListDlg.xml",
       [](CPaintManagerUI& pm) {
         Show(pm, {L"NoClassLay"}, false);
         SetText(pm, L"labDay", L"18");
         SetText(pm, L"labDayInfo", L"2026年12月18日 星期五");
         SetText(pm, L"labDayInfo2", L"农历冬月廿九");
         auto* list = dynamic_cast<ClassListCtrl*>(pm.FindControl(L"classList"));
         ASSERT_NE(list, nullptr);
         ClassRecord record;
         record.url = "class-1";
         record.courseName = "初二数学 几何专题";
         record.lessonTitle = "第3讲 三角形的全等";
         record.teacher = "王老师";
         record.signUps = 36;
         record.timeText = "19:00-20:30";
         record.start = time(nullptr) + 600;
         record.end = record.start + 5400;
         list->AddClass(record, L"");
       }},
  };
  return scenes;
}

std::vector<fs::path> Skins() {
  std::vector<fs::path> skins;
  for (const auto& entry : fs::directory_iterator(BinDir() / "DlgRes"))
    if (entry.path().extension() == ".xml")
      skins.push_back(entry.path().filename());
  std::sort(skins.begin(), skins.end());
  return skins;
}

// Lays the tree out at the window's size and checks it; a tab layout is checked at each tab.
std::vector<std::string> CheckEveryTab(CSkinWnd& window, const RECT& client) {
  CPaintManagerUI& pm = window.GetPaintManagerUI();
  std::vector<CTabLayoutUI*> tabs;
  pm.GetRoot()->ForEach([&](CControlUI* c) {
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(c))
      tabs.push_back(tab);
  });
  auto check = [&] {
    pm.UpdateLayout();
    return CLayoutCheck::Check(pm.GetRoot(), client);
  };
  std::vector<std::string> faults = check();
  for (CTabLayoutUI* tab : tabs) {
    int first = tab->GetCurSel();
    for (int i = 0; i < tab->GetCount(); ++i) {
      if (i == first)
        continue;
      tab->SelectItem(i);
      for (std::string& fault : check())
        if (std::find(faults.begin(), faults.end(), fault) == faults.end())
          faults.push_back(std::move(fault));
    }
    tab->SelectItem(first);
  }
  return faults;
}

class SkinLayoutTest : public ::testing::TestWithParam<fs::path> {
protected:
  static void SetUpTestSuite() {
    CPaintManagerUI::EnsureApplication();
    CPaintManagerUI::SetResourcePath(Utf8ToWide((BinDir() / "DlgRes").string() + "/"));
  }
};

TEST_P(SkinLayoutTest, NothingIsCutCoveredOrTooLongAtAnyScreenSize) {
  const std::string skin = GetParam().string();
  std::vector<TScene> scenes;
  for (auto [scene, end] = Scenes().equal_range(skin); scene != end; ++scene)
    scenes.push_back(scene->second);
  if (scenes.empty())
    scenes.push_back([](CPaintManagerUI&) {});
  for (const TScreen& screen : kScreens)
    for (size_t k = 0; k < scenes.size(); ++k) {
      CSkinWnd window(Utf8ToWide(skin));
      ASSERT_TRUE(window.Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 400, 300)) << skin;
      CPaintManagerUI& pm = window.GetPaintManagerUI();
      SIZE size = pm.GetInitSize();
      // The smallest screen a student has holds every window whole.
      EXPECT_LE(pm.GetMinInfo().cx, kScreens[0].cx) << skin;
      EXPECT_LE(pm.GetMinInfo().cy, kScreens[0].cy) << skin;
      // A resizable window fills the screen as the class shows it, never below its smallest size.
      if (pm.GetMinInfo().cx > 0)
        size = SIZE{std::max(screen.cx, pm.GetMinInfo().cx), std::max(screen.cy, pm.GetMinInfo().cy)};
      if (size.cx <= 0 || size.cy <= 0) {
        window.DestroyWindow();
        continue;  // a menu: its items are laid out when it opens
      }
      window.ResizeClient(size.cx, size.cy);
      window.ShowWindow(true, false);  // a hidden window hears of its new size when shown
      ASSERT_TRUE(uitest::PumpUntil([&] { return pm.GetRoot()->GetWidth() == size.cx; })) << skin;
      scenes[k](pm);
      RECT client{0, 0, size.cx, size.cy};
      for (const std::string& fault : CheckEveryTab(window, client))
        ADD_FAILURE() << skin << " scene " << k << " at " << screen.name << " (" << size.cx << "x" << size.cy
                      << "): " << fault;
      window.DestroyWindow();
    }
}

INSTANTIATE_TEST_SUITE_P(DlgRes, SkinLayoutTest, ::testing::ValuesIn(Skins()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           return info.param.stem().string();
                         });

}  // namespace
