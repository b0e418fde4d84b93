// The classroom window on a real X server: what depends on the display itself. Its own test
// program, since the Qt application of a process is made once, for one platform.
#include "COptionUI.h"
#include "ChildProcess.h"
#include "ClassWindowFixture.h"
#include "UITestDriver.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

// The classroom window on a private X server that runs no compositing manager.
class PlainX11WindowTest : public ClassWindowTest {
public:
  void SetUp() override {
    // -displayfd picks a free display and writes its number to standard output.
    m_xvfb = std::make_unique<testsupport::ChildProcess>(testsupport::ProcessSpec{
        "/usr/bin/Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"}, {}, {}});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return m_xvfb->Stdout().find('\n') != std::string::npos; }));
    setenv("DISPLAY", (":" + m_xvfb->Stdout().substr(0, m_xvfb->Stdout().find('\n'))).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);  // before the process's application exists
    ClassWindowTest::SetUp();
  }

private:
  std::unique_ptr<testsupport::ChildProcess> m_xvfb;
};

}  // namespace

TEST_F(PlainX11WindowTest, TheBulletChatStaysOffAndTheChatSaysWhyOnce) {
  COptionUI* option = C().optSubtitle;
  for (int attempt = 0; attempt < 2; ++attempt) {
    ASSERT_TRUE(uitest::Click(option));
    uitest::PumpPending();
    EXPECT_FALSE(option->IsSelected());
    EXPECT_EQ(option->GetText(), L"点击打开弹幕");
  }
  int told = 0;
  for (const std::string& line : ChatLines())
    told += line == "*系统消息*: 飞行弹幕需要支持窗口合成的桌面，当前桌面无法显示";
  EXPECT_EQ(told, 1);
}
