// Resident memory of a classroom-sized toolkit window once it is shown and painted: a
// 1280 x 800 skin with caption buttons, tabs, a whiteboard area, a video area, a
// 1,000-entry chat list of mixed Chinese and English markup and an input row. Prints
// "rss_kb=<n> gl=<QT_XCB_GL_INTEGRATION or default>" and exits; with a file name as its
// argument it also saves a snapshot of the window there. Run on a real X server
// (toolkit_window_rss.sh starts Xvfb).
#include "CListContainerElementUI.h"
#include "CListUI.h"
#include "CTextUI.h"
#include "UITestDriver.h"
#include "WindowImplBase.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// InitWindow looks up chatList by name and casts it, so that element must stay a List under that
// name. Default values hold an attribute list inside an attribute, hence the escaped quotes.
const char kSkin[] = R"(<Window size="1280,800" caption="0,0,0,36" sizebox="4,4,4,4">
  <Font id="0" name="微软雅黑" size="12" default="true"/>
  <Font id="1" name="微软雅黑" size="16" bold="true"/>
  <Default name="Button" value="height=&quot;28&quot; textcolor=&quot;#FFFFFFFF&quot; hotbkcolor=&quot;#FF3A4A5E&quot;"/>
  <Default name="Option" value="textcolor=&quot;#FFE0E6EC&quot; hotbkcolor=&quot;#FF3A4A5E&quot;"/>
  <VerticalLayout name="root" bkcolor="#FF1E2630">
    <HorizontalLayout height="36" bkcolor="#FF16202A" childpadding="4" inset="8,4,8,4">
      <Label text="课堂 Classroom" font="1" textcolor="#FFFFFFFF"/>
      <Button name="btnMin" width="28" text="_"/><Button name="btnClose" width="28" text="X"/>
    </HorizontalLayout>
    <HorizontalLayout childpadding="6" inset="6,6,6,6">
      <VerticalLayout childpadding="6">
        <Control name="board" bkcolor="#FFF0F0F0"/>
        <HorizontalLayout height="32" childpadding="6">
          <Option name="optPen" width="60" text="画笔" selectedbkcolor="#FF2060A0"/>
          <Option name="optText" width="60" text="文字" selectedbkcolor="#FF2060A0"/>
          <Label text="第 3 / 12 页" textcolor="#FFC0C8D0" align="right"/>
        </HorizontalLayout>
      </VerticalLayout>
      <VerticalLayout width="360" childpadding="6">
        <Control name="video" height="200" bkcolor="#FF000000"/>
        <HorizontalLayout height="30">
          <Option name="tabChat" text="聊天 Chat" selected="true" group="tab" selectedbkcolor="#FF2A3644"/>
          <Option name="tabMembers" text="成员 Members" group="tab" selectedbkcolor="#FF2A3644"/>
        </HorizontalLayout>
        <TabLayout name="tabs">
          <List name="chatList" vscrollbar="true" bkcolor="#FF24303C"/>
          <TileLayout name="members" columns="3" itemsize="0,40"/>
        </TabLayout>
        <HorizontalLayout height="32" childpadding="6">
          <Edit name="sendMsgEdt" prompttext="说点什么… Say something" bkcolor="#FF2A3644" textcolor="#FFFFFFFF"/>
          <Button name="btnSendChat" width="60" text="发送"/>
        </HorizontalLayout>
      </VerticalLayout>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

// Fills the chat while the window is being set up and raises initialised on the windowinit
// notification; main polls that flag to learn when the window is ready to be measured.
class CClassroomWnd : public WindowImplBase {
public:
  std::wstring GetWindowClassName() const override { return L"RssClassroom"; }
  // Resolved against the resource path, so main must write the skin there under this very name
  // before it calls Create.
  std::wstring GetSkinFile() override { return L"Classroom.xml"; }
  void InitWindow() override {
    static const wchar_t* kBodies[] = {
        L"老师好，第三页的 <b>homework</b> 我做完了",
        L"Please open <a https://example.org/doc>the document</a> on page 3 and read the first paragraph",
        L"请大家看白板 whiteboard 上的例题，然后回答问题",
        L"OK 明白了 thanks!",
    };
    auto* list = static_cast<CListUI*>(FindControl(L"chatList"));
    for (int i = 0; i < 1000; ++i) {
      auto* entry = new CListContainerElementUI;
      entry->SetAutoHeight(true);
      entry->SetInset(RECT{6, 4, 6, 4});
      auto* text = new CTextUI;
      text->SetTextColor(0xFFE0E6EC);
      text->SetText(L"<c #FF6FB0F0>学生" + std::to_wstring(i) + L"</c>: " + kBodies[i % 4]);
      entry->Add(text);
      list->Add(entry);
    }
    // Done once after the loop, so the view ends on the newest entry without scrolling 1,000
    // times.
    list->EndDown();
  }
  void Notify(TNotifyUI& msg) override {
    // The flag is only a side note: the message still goes on to the base class, whose own
    // handling must not be lost.
    if (msg.sType == L"windowinit")
      initialised = true;
    WindowImplBase::Notify(msg);
  }
  bool initialised = false;
};

// Reads the kernel's own figure for this process: from a line such as VmRSS: 51200 kB, skipping
// six characters leaves the padded number, and strtol passes the blanks and stops before the unit,
// giving 51200. Without such a line, or if the file cannot be opened, the result is -1.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // The process id keeps the directories of simultaneous runs apart, which matters because the
  // directory is removed whole at the end.
  auto dir = std::filesystem::temp_directory_path() / ("lumora_rss_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "Classroom.xml") << kSkin;
  CPaintManagerUI::EnsureApplication();
  CPaintManagerUI::SetResourcePath(dir.wstring());
  CClassroomWnd wnd;
  if (!wnd.Create(nullptr, L"classroom", UI_WNDSTYLE_FRAME, 0, 0, 0, 1280, 800))
    return 1;
  // When the limit passes first, the run still prints its figure, but with shown=0 and exit code
  // 1.
  bool shown = uitest::PumpUntil([&] { return wnd.initialised; }, 20000);
  // A few more rounds so that the first paint and the backing store are in place.
  for (int i = 0; i < 20; ++i)
    uitest::PumpPending();
  const char* gl = std::getenv("QT_XCB_GL_INTEGRATION");
  // Memory is read before the snapshot is taken, so the image and the PNG encoding do not add to
  // it.
  std::printf("rss_kb=%ld gl=%s shown=%d\n", ResidentKb(), gl ? gl : "default", shown ? 1 : 0);
  if (argc > 1)
    uitest::SaveWindowPng(wnd, argv[1]);
  wnd.DestroyWindow();
  // Lets the events left by the destruction run before the skin directory goes.
  uitest::PumpPending();
  std::filesystem::remove_all(dir);
  return shown ? 0 : 1;
}
