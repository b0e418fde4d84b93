/*
 * Gives each window test a live classroom window in front of a faked room. A process-wide
 * environment first prepares the data folder, the deployment file and the skin path. SetUp then
 * creates and shows the window, waits for its volume worker and reports the student's own joining,
 * so a test starts from a joined class. Tests push engine events in through Event and read the
 * effects back from the chat list, the notice boxes and the log.
 */
#include "ClassWindowFixture.h"

#include "CSliderUI.h"
#include "ChatListCtrl.h"
#include "CTextUI.h"

#include "AppPaths.h"
#include "CMessageWnd.h"
#include "CControlUI.h"
#include "CPaintManagerUI.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WinMessages.h"
#include "WindowStyles.h"

#include <cstdlib>

namespace {

class WindowHome : public ::testing::Environment {
public:
  void SetUp() override {
    m_home = std::make_unique<testsupport::TempDataDir>();
    std::filesystem::create_directories(m_home->DataHome() / "LumoraStu");
    setenv("LUMORA_DEPLOY", (m_home->Root() / "deploy.ini").c_str(), 1);
    testsupport::WriteFile(m_home->Root() / "deploy.ini", "[Deploy]\n");
    const char* bin = std::getenv("LUMORA_BIN_DIR");
    CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(bin ? bin : ".") + "/DlgRes/"));
  }
  void TearDown() override { m_home.reset(); }

private:
  std::unique_ptr<testsupport::TempDataDir> m_home;
};
// GoogleTest takes ownership of the environment and runs it around all the tests of the process.
const auto* const g_home = ::testing::AddGlobalTestEnvironment(new WindowHome);

}  // namespace

void ClassWindowTest::SetUp() {
  // The log carries on from test to test, so its present length marks where NewLog begins.
  m_logStart = Log().size();
  // The fake engine is shared by the whole process; records of an earlier test would otherwise
  // count here.
  FakeEngine::Get().room.calls.clear();
  FakeEngine::Get().room.eventsDone.clear();
  // One launch per process: the session keeps it across the tests.
  if (CData::Instance().GetClassId().empty()) {
    ASSERT_TRUE(CData::ParseWebParames("LoginTy=0&ClassID=1001&p=lumora|web|5001|%E5%B0%8F%E6%98%8E|e"));
  }
  m_window = std::make_unique<ClassStudentDlg>();
  // Asked with -1 it answers 40, the value awaited below; another value is echoed. Both hooks must
  // be in place before Create starts the worker.
  m_window->Commands().speakerVolume = [](int value) { return value == -1 ? 40 : value; };
  m_window->Commands().openWebAddress = [](const std::string&) { return true; };
  ASSERT_TRUE(m_window->Create(nullptr, L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 1280, 800));
  m_window->ShowWindow(true);
  uitest::PumpPending();
  // The speaker volume is read on a worker; a test's own volume steps come after it.
  ASSERT_TRUE(uitest::PumpUntil([this] { return m_window->Controls().SliderMicVolume->GetValue() == 40; }));
  ASSERT_NE(CData::Instance().GetRoom(), nullptr);
  Join(Self());
}

void ClassWindowTest::TearDown() {
  CloseNotices();
  m_window->DestroyWindow();
  m_window.reset();
  CData::Instance().Logout();
  uitest::PumpPending();
}

void ClassWindowTest::Event(WPARAM event, MsgPayload payload) {
  // The payload lives only for this call, so it has to be dispatched directly and not posted.
  m_window->Dispatch(WM_CLASS_COMMAND, event, reinterpret_cast<LPARAM>(&payload));
}

void ClassWindowTest::Join(const MemberRecord& member) {
  MsgPayload payload;
  MemberRecord record = member;
  payload.p = &record;
  Event(6, payload);
}

MemberRecord ClassWindowTest::Member(const std::string& key, const std::string& role, const std::string& userId,
                                     const std::string& name, bool cam, bool mic) {
  MemberRecord member;
  member.key = key;
  member.role = role;
  member.userId = userId;
  member.name = name;
  member.cam = cam;
  member.mic = mic;
  return member;
}

std::string ClassWindowTest::Log() const { return testsupport::ReadFile(GetDataFolder() + "/LumoraStu.log"); }

std::vector<std::string> ClassWindowTest::ChatLines() const {
  // System lines are entries of one text in the "all" list.
  std::vector<std::string> lines;
  ChatListCtrl* list = m_window->Controls().chatAllMsg;
  for (int i = 0; i < list->GetCount(); ++i) {
    auto* entry = dynamic_cast<CContainerUI*>(list->GetItemAt(i));
    // Entries with more than one child, or whose single child is no text, are skipped.
    auto* text = entry && entry->GetCount() == 1 ? dynamic_cast<CTextUI*>(entry->GetItemAt(0)) : nullptr;
    if (text)
      lines.push_back(WideToUtf8(text->GetText()));
  }
  return lines;
}

std::wstring ClassWindowTest::Notice() const {
  auto* box = dynamic_cast<CMessageWnd*>(CWindowWnd::FromHandle(CWindowWnd::FindWindow(L"CMessageWnd")));
  CControlUI* text = box ? box->FindControl(L"MainTxtLab") : nullptr;
  return text ? text->GetText() : std::wstring();
}

int ClassWindowTest::CloseNotices() {
  int count = 0;
  // Each round searches afresh, so the loop ends only because a destroyed box is no longer found.
  for (HWND box = CWindowWnd::FindWindow(L"CMessageWnd"); box; box = CWindowWnd::FindWindow(L"CMessageWnd")) {
    ++count;
    CWindowWnd::FromHandle(box)->DestroyWindow();
  }
  uitest::PumpPending();
  return count;
}
