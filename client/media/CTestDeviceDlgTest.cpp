// The device test dialog and the microphone picker on the offscreen platform, with device
// lists of the test's own and the fake engine's camera and microphone tests.
#include "CComboUI.h"
#include "CDeviceChoice.h"
#include "CFrameSinks.h"
#include "CListUI.h"
#include "CMicSelectDlg.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CSettings.h"
#include "CPlayerWdg.h"
#include "CTestDeviceDlg.h"
#include "CMessageQueue.h"
#include "FakeEngine.h"
#include "TempDataDir.h"
#include "TextConv.h"
#include "UITestDriver.h"
#include "WinMessages.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>
#include <memory>

namespace {

// Gives the whole test program a temporary data home, so settings written here stay out of the
// user's own. The skins are looked up in DlgRes under LUMORA_BIN_DIR, or under the current folder
// when that variable is unset.
class DeviceHome : public ::testing::Environment {
public:
  void SetUp() override {
    m_home = std::make_unique<testsupport::TempDataDir>();
    std::filesystem::create_directories(m_home->DataHome() / "LumoraStu");
    const char* bin = std::getenv("LUMORA_BIN_DIR");
    CPaintManagerUI::SetResourcePath(Utf8ToWide(std::string(bin ? bin : ".") + "/DlgRes/"));
  }
  void TearDown() override { m_home.reset(); }

private:
  std::unique_ptr<testsupport::TempDataDir> m_home;
};
// Registered during static initialization, before the tests run; GoogleTest takes ownership of the
// pointer, so nothing here deletes it.
const auto* const g_home = ::testing::AddGlobalTestEnvironment(new DeviceHome);

// The order matters: the tests refer to devices by index, so camera 1 is "/dev/video2" and
// microphone 0 is "alsa_input.usb".
std::vector<CaptureDevice> Cameras() { return {{"/dev/video0", "USB Camera"}, {"/dev/video2", "Laptop Camera"}}; }
std::vector<CaptureDevice> Microphones() {
  return {{"alsa_input.usb", "USB 麦克风"}, {"alsa_input.pci", "内置麦克风"}};
}

// Opens the dialog against a message queue that stands for the owner window. Each test starts from
// camera 1, microphone 0 and bandwidth 2, values chosen so that a changed setting can be told from
// an untouched one.
class DeviceTestDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The fake engine is shared by the whole program, so records left by an earlier test would
    // spoil the counts.
    FakeEngine::Get().deviceTests.clear();
    CSettings::SetInt(SettingKey::Camera, 1);
    CSettings::SetInt(SettingKey::Mic, 0);
    CSettings::SetInt(SettingKey::Bandwidth, 2);
    // Replaces the device lookup, so the lists do not depend on the machine's hardware.
    m_choice.listCameras = Cameras;
    m_choice.listMicrophones = Microphones;
  }
  void TearDown() override {
    // The dialog deletes itself when closed, so m_dialog may dangle here. The handle is looked up
    // first, and the pointer is used only if the window still exists.
    if (m_dialog && CWindowWnd::FromHandle(m_hwnd))
      m_dialog->DestroyWindow();
    uitest::PumpPending();
  }

  // Returns once the dialog is set up, or null if it could not be created. A test that changes
  // settings or lists must do so before this call, because opening reads them.
  CTestDeviceDlg* Open(int interaction) {
    m_dialog = CTestDeviceDlg::Open(m_choice, m_owner.Handle(), interaction, RECT{0, 0, 1000, 700});
    if (m_dialog) {
      m_hwnd = m_dialog->GetHWND();
      // Set up at "windowinit", which hides the unused layouts.
      uitest::PumpUntil(
          [this] { return m_dialog->IsVisible() && !m_dialog->FindControl(L"resolutionLayout")->IsOwnVisible(); });
    }
    return m_dialog;
  }
  CComboUI* Combo(const wchar_t* name) { return dynamic_cast<CComboUI*>(m_dialog->FindControl(name)); }
  // Filters the engine's record, which also keeps closed tests, and preserves the order in which
  // they were opened.
  std::vector<FakeEngine::DeviceTest> OpenTests() const {
    std::vector<FakeEngine::DeviceTest> open;
    for (const auto& test : FakeEngine::Get().deviceTests)
      if (test.open)
        open.push_back(test);
    return open;
  }
  // The decision posted to the owner: (i0, i1).
  std::pair<int, int> Decision() {
    // Waits up to five seconds. No message, or a message other than command 33, gives (-1, -1),
    // which no real decision equals.
    auto posted = m_owner.Pop(std::chrono::seconds(5));
    if (!posted || posted->msg != WM_MAIN_COMMAND || posted->wParam != 33)
      return {-1, -1};
    const auto* payload = reinterpret_cast<const MsgPayload*>(posted->lParam);
    return {payload->i0, payload->i1};
  }
  bool Closed() {
    // Asks by handle, not through m_dialog, which is no longer valid once the window is gone.
    return uitest::PumpUntil([this] { return CWindowWnd::FromHandle(m_hwnd) == nullptr; });
  }

  CMessageQueue m_owner;
  CDeviceChoice m_choice;
  CTestDeviceDlg* m_dialog = nullptr;
  HWND m_hwnd = nullptr;
};

// Saved values must show up in the controls and also start the engine tests, without any click.
TEST_F(DeviceTestDlgTest, OpensWithTheSavedChoicesAndTheirTests) {
  ASSERT_NE(Open(1), nullptr);
  EXPECT_EQ(m_dialog->GetWindowRect().right - m_dialog->GetWindowRect().left, CTestDeviceDlg::kWidth);
  EXPECT_EQ(Combo(L"cameraCombo")->GetCount(), 2);
  EXPECT_EQ(Combo(L"cameraCombo")->GetCurSel(), 1);
  EXPECT_EQ(Combo(L"microphoneCombo")->GetText(), L"USB 麦克风");
  EXPECT_TRUE(dynamic_cast<COptionUI*>(m_dialog->FindControl(L"optBandwidthThick"))->IsSelected());
  EXPECT_FALSE(m_dialog->FindControl(L"resolutionLayout")->IsOwnVisible());
  EXPECT_EQ(m_dialog->FindControl(L"btnReturn")->GetText(), L"发起互动");
  auto open = OpenTests();
  // The camera comes first because FillCombos selects its row before the microphone's.
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0].device, "/dev/video2");
  EXPECT_EQ(open[0].kind, kTestCamera);
  EXPECT_EQ(open[1].device, "alsa_input.usb");
  EXPECT_EQ(open[1].kind, kTestMicrophone);
}

// The camera test delivers its frames to the preview's handle: the dialog's picture shows them
// in the preview's area, and the preview's idle picture again once the test is closed.
TEST_F(DeviceTestDlgTest, TheCameraPreviewShowsTheFramesDeliveredToItsHandle) {
  ASSERT_NE(Open(1), nullptr);
  auto* preview = dynamic_cast<CPlayerWdg*>(m_dialog->FindControl(L"playerTestCam"));
  ASSERT_NE(preview, nullptr);
  auto open = OpenTests();
  ASSERT_FALSE(open.empty());
  ASSERT_EQ(open[0].kind, kTestCamera);
  ASSERT_NE(open[0].window, 0u);
  EXPECT_EQ(open[0].window, preview->GetDisplayWindow());

  // 64 by 48 opaque magenta pixels of four bytes each, hence the row stride of 64 * 4 in the call
  // below.
  std::vector<std::uint32_t> magenta(64 * 48, 0xFFFF00FF);
  LumoraDeliverFrame(open[0].window, magenta.data(), 64, 48, 64 * 4);
  std::string path = ::testing::TempDir() + "device-dialog-" + std::to_string(getpid()) + ".png";
  RECT area = preview->GetDisplayPos();
  QPoint middle((area.left + area.right) / 2, (area.top + area.bottom) / 2);
  // Saves the window afresh on each call and looks at the pixel in the middle of the preview. The
  // mask drops the alpha byte, so only the colour is compared.
  auto shown = [&] {
    uitest::SaveWindowPng(*m_dialog, path);
    QImage shot(QString::fromStdString(path));
    return !shot.isNull() && (shot.pixel(middle) & 0xFFFFFF) == 0xFF00FF;
  };
  EXPECT_TRUE(uitest::PumpUntil(shown));
  // Shows that the last frame does not linger: the middle pixel must stop being magenta.
  LumoraFramesIdle(open[0].window);
  EXPECT_TRUE(uitest::PumpUntil([&] { return !shown(); }));
  std::remove(path.c_str());
}

// Opening starts a camera and a microphone test, and the two switches start one camera test each,
// which makes four records. Of the three camera tests only the last may still be open.
TEST_F(DeviceTestDlgTest, SwitchingTheCameraKeepsOneCameraTest) {
  ASSERT_NE(Open(1), nullptr);
  Combo(L"cameraCombo")->SelectItem(0);
  Combo(L"cameraCombo")->SelectItem(1);
  int cameras = 0;
  for (const auto& test : OpenTests())
    cameras += test.kind == kTestCamera;
  EXPECT_EQ(cameras, 1);
  EXPECT_EQ(FakeEngine::Get().deviceTests.size(), 4u);
}

// Interaction 0 gives the accepting caption and comes back as the second number of the decision.
// Each pick differs from the saved value, so the three settings checked at the end prove that Save
// ran.
TEST_F(DeviceTestDlgTest, GoAheadSavesTheChoicesAndClosesTheTests) {
  ASSERT_NE(Open(0), nullptr);
  EXPECT_EQ(m_dialog->FindControl(L"btnReturn")->GetText(), L"接受互动");
  Combo(L"cameraCombo")->SelectItem(0);
  Combo(L"microphoneCombo")->SelectItem(1);
  uitest::Click(m_dialog->FindControl(L"optBandwidthThin"));
  uitest::Click(m_dialog->FindControl(L"btnReturn"));
  EXPECT_EQ(Decision(), std::make_pair(1, 0));
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(OpenTests().empty());
  EXPECT_EQ(CSettings::GetInt(SettingKey::Camera, -1), 0);
  EXPECT_EQ(CSettings::GetInt(SettingKey::Mic, -1), 1);
  EXPECT_EQ(CSettings::GetInt(SettingKey::Bandwidth, -1), 0);
}

// Changes the camera and the bandwidth, then cancels. The settings must be untouched, and the
// shared choice must be back at camera 1 too, since a later user of it would otherwise act on the
// dropped pick.
TEST_F(DeviceTestDlgTest, CancellingLeavesTheSettingsAsTheyWere) {
  ASSERT_NE(Open(1), nullptr);
  Combo(L"cameraCombo")->SelectItem(0);
  uitest::Click(m_dialog->FindControl(L"optBandwidthMedium"));
  uitest::Click(m_dialog->FindControl(L"btnEnter"));
  EXPECT_EQ(Decision(), std::make_pair(0, 1));
  EXPECT_TRUE(Closed());
  EXPECT_TRUE(OpenTests().empty());
  EXPECT_EQ(CSettings::GetInt(SettingKey::Camera, -1), 1);
  EXPECT_EQ(CSettings::GetInt(SettingKey::Bandwidth, -1), 2);
  EXPECT_EQ(m_choice.camera, 1);
}

// Two ways to have nothing to test: an empty camera list, and saved index 5 in a list of two
// microphones. Only the camera is reported missing, because the microphone list itself is not
// empty.
TEST_F(DeviceTestDlgTest, NoDevicesAndASavedIndexPastTheListOpenNoTest) {
  m_choice.listCameras = [] { return std::vector<CaptureDevice>{}; };
  CSettings::SetInt(SettingKey::Mic, 5);
  ASSERT_NE(Open(1), nullptr);
  EXPECT_EQ(Combo(L"cameraCombo")->GetCount(), 0);
  EXPECT_EQ(Combo(L"microphoneCombo")->GetCurSel(), -1);
  EXPECT_TRUE(FakeEngine::Get().deviceTests.empty());
  // The empty list is explained where the camera picture would be.
  CControlUI* tips = m_dialog->FindControl(L"lblTips");
  EXPECT_TRUE(tips->IsVisible());
  EXPECT_EQ(tips->GetText(), L"未检测到摄像头，请连接后重新打开");
}

TEST_F(DeviceTestDlgTest, TheLevelBarFollowsTheMicrophone) {
  ASSERT_NE(Open(1), nullptr);
  CControlUI* bar = m_dialog->FindControl(L"micStateCtrl");
  long full = bar->GetParent()->GetWidth();
  ASSERT_GT(full, 0);
  // Before the first level and at silence nothing is drawn (not a full bar).
  EXPECT_FALSE(bar->IsVisible());
  struct Case {
    WPARAM level;
    long width;  // 0: no bar
  };
  // Silence comes after a level both times, so the bar must hide again and not merely start
  // hidden. Half of an odd width rounds down in both computations: 301 gives 150.
  for (const Case& c : {Case{50, full / 2}, Case{0, 0}, Case{100, full}, Case{0, 0}}) {
    m_dialog->Dispatch(WM_MIC_LEVEL, c.level, 100);
    // The new fixed width takes effect in the layout pass, so the layout is brought up to date
    // before the width is read.
    m_dialog->GetPaintManagerUI().UpdateLayout();
    EXPECT_EQ(bar->IsVisible() ? bar->GetWidth() : 0, c.width) << c.level;
  }
}

// Switching by name is all or nothing: a known camera with an unknown microphone changes neither
// the choice nor the settings.
TEST_F(DeviceTestDlgTest, RemoteSwitchNeedsBothDevicesAndLeavesTheDialogAlone) {
  EXPECT_FALSE(m_choice.SelectDevicesByName("USB Camera", "USB 麦克风")) << "nothing listed before the first opening";
  ASSERT_NE(Open(1), nullptr);
  EXPECT_FALSE(m_choice.SelectDevicesByName("USB Camera", "不存在"));
  EXPECT_EQ(m_choice.camera, 1);
  EXPECT_EQ(CSettings::GetInt(SettingKey::Camera, -1), 1);
  EXPECT_TRUE(m_choice.SelectDevicesByName("USB Camera", "内置麦克风"));
  EXPECT_EQ(CSettings::GetInt(SettingKey::Camera, -1), 0);
  EXPECT_EQ(CSettings::GetInt(SettingKey::Mic, -1), 1);
  // The settings now hold camera 0, while the open dialog still shows row 1.
  EXPECT_EQ(Combo(L"cameraCombo")->GetCurSel(), 1);
  EXPECT_FALSE(m_choice.SelectDevicesByName("usb camera", "内置麦克风")) << "names compare exactly";
}

// Two microphones and none at all give the same height, so an empty list does not shrink the
// picker to nothing.
TEST(MicSelectDlgTest, HeightFollowsTheMicrophoneCount) {
  EXPECT_EQ(CMicSelectDlg::HeightFor(5), 120);
  EXPECT_EQ(CMicSelectDlg::HeightFor(2), 80);
  EXPECT_EQ(CMicSelectDlg::HeightFor(0), 80);
}

// Index 7 in a list of two yields the first microphone, and the corrected 0 is written back to the
// settings. With no microphones the result has an empty id.
TEST(MicSelectDlgTest, ASavedIndexPastTheListFallsBackToTheFirst) {
  CSettings::SetInt(SettingKey::Mp3Mic, 7);
  EXPECT_EQ(CMicSelectDlg::SelectedMicrophone(Microphones()).id, "alsa_input.usb");
  EXPECT_EQ(CSettings::GetInt(SettingKey::Mp3Mic, -1), 0);
  EXPECT_TRUE(CMicSelectDlg::SelectedMicrophone({}).id.empty());
}

TEST(MicSelectDlgTest, ARowClickSavesTheChoiceAndCloses) {
  CSettings::SetInt(SettingKey::Mp3Mic, 0);
  CMessageQueue owner;
  CMicSelectDlg* picker = CMicSelectDlg::ShowAt(owner.Handle(), POINT{400, 400}, Microphones());
  ASSERT_NE(picker, nullptr);
  // Taken while the picker exists: after the row click only the handle may be used to see whether
  // it has closed.
  HWND hwnd = picker->GetHWND();
  ASSERT_TRUE(uitest::PumpUntil([&] { return picker->IsVisible(); }));
  auto* list = dynamic_cast<CListUI*>(picker->FindControl(L"micList"));
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetCurSel(), 0);
  uitest::Click(list->GetItemAt(1));
  ASSERT_TRUE(uitest::PumpUntil([&] { return CWindowWnd::FromHandle(hwnd) == nullptr; }));
  EXPECT_EQ(CSettings::GetInt(SettingKey::Mp3Mic, -1), 1);
  EXPECT_EQ(CMicSelectDlg::SelectedMicrophone(Microphones()).name, "内置麦克风");
}

}  // namespace
