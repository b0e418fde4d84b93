/*
 * Runs the device test dialog on top of a shared CDeviceChoice. Open loads the settings and device
 * lists first, since the "windowinit" notification fills the combos from them. Selecting a combo
 * row comes back through Notify as "itemselect", which records the index and opens an engine test,
 * so the initial selection and a user's pick share one path. The microphone test reports levels as
 * window messages. Finish posts the single decision to the owner and closes the window, and
 * OnFinalMessage deletes the object.
 */
#include "CTestDeviceDlg.h"

#include "CButtonUI.h"
#include "CComboUI.h"
#include "CDeviceChoice.h"
#include "CLogFile.h"
#include "CPlayerWdg.h"
#include "COptionUI.h"
#include "MsgPayload.h"
#include "TextConv.h"
#include "WinApi.h"
#include "WinMessages.h"
#include "WindowStyles.h"

namespace {

// The position in this array is the bandwidth value kept in CDeviceChoice: 0, 1 or 2.
constexpr const wchar_t* kBandwidthOptions[] = {L"optBandwidthThin", L"optBandwidthMedium", L"optBandwidthThick"};
constexpr long kLevelWidthWithoutParent = 200;

}  // namespace

CTestDeviceDlg::CTestDeviceDlg(CDeviceChoice& choice, HWND owner, int interaction)
    : m_choice(choice), m_owner(owner), m_interaction(interaction) {}

CTestDeviceDlg::~CTestDeviceDlg() { CloseTests(); }

CTestDeviceDlg* CTestDeviceDlg::Open(CDeviceChoice& choice, HWND owner, int interaction, const RECT& area) {
  choice.Load();
  choice.Enumerate();
  auto* dialog = new CTestDeviceDlg(choice, owner, interaction);
  // Centres the dialog: in an area of 0..1000 by 0..700, x is (1000 - 600) / 2 = 200 and y is (700
  // - 320) / 2 = 190.
  int x = (area.left + area.right - kWidth) / 2;
  int y = (area.top + area.bottom - kHeight) / 2;
  if (!dialog->Create(owner, L"设备检测", WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW, x, y, kWidth, kHeight)) {
    delete dialog;
    return nullptr;
  }
  dialog->ShowWindow(true);
  return dialog;
}

// Caches the controls the handlers need. A control that the skin lacks or that has another type
// leaves a null pointer, so each user of these members checks first. Mind the names: btnReturn
// goes ahead and btnEnter cancels.
void CTestDeviceDlg::InitWindow() {
  m_cameraCombo = dynamic_cast<CComboUI*>(FindControl(L"cameraCombo"));
  m_microphoneCombo = dynamic_cast<CComboUI*>(FindControl(L"microphoneCombo"));
  m_camArea = dynamic_cast<CPlayerWdg*>(FindControl(L"playerTestCam"));
  m_micLevel = FindControl(L"micStateCtrl");
  if (CControlUI* enter = FindControl(L"btnReturn"))
    enter->SetText(m_interaction ? L"发起互动" : L"接受互动");
  if (CControlUI* cancel = FindControl(L"btnEnter"))
    cancel->SetText(L"取消互动");
  if (CControlUI* tips = FindControl(L"lblTips"))
    tips->SetVisible(false);
}

CControlUI* CTestDeviceDlg::CreateControl(const std::wstring& className) {
  if (className == L"CPlayerWdg")
    return new CPlayerWdg;
  return WindowImplBase::CreateControl(className);
}

void CTestDeviceDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == L"windowinit") {
    for (const wchar_t* name : {L"resolutionLayout", L"layoutShareDesktopArgument", L"outputVoiceLayout"})
      if (CControlUI* layout = FindControl(name))
        layout->SetVisible(false);
    FillCombos();
  } else if (msg.sType == L"itemselect" && msg.pSender == m_cameraCombo) {
    CameraChosen(static_cast<int>(msg.wParam));
  } else if (msg.sType == L"itemselect" && msg.pSender == m_microphoneCombo) {
    MicrophoneChosen(static_cast<int>(msg.wParam));
  } else if (msg.sType == L"selectchanged") {
    auto* option = dynamic_cast<COptionUI*>(msg.pSender);
    // Acts only on the option that became selected; an option with another name matches nothing
    // and leaves the bandwidth alone.
    for (int i = 0; option && option->IsSelected() && i < 3; ++i)
      if (option->GetName() == kBandwidthOptions[i])
        m_choice.bandwidth = i;
  }
  WindowImplBase::Notify(msg);
}

// Rows are added in device list order, so a combo index is also the index into Cameras() or
// Microphones().
void CTestDeviceDlg::FillCombos() {
  if (!m_cameraCombo || !m_microphoneCombo)
    return;
  for (const CaptureDevice& camera : m_choice.Cameras())
    m_cameraCombo->AddString(Utf8ToWide(camera.name));
  for (const CaptureDevice& microphone : m_choice.Microphones())
    m_microphoneCombo->AddString(Utf8ToWide(microphone.name));
  if (m_choice.bandwidth >= 0 && m_choice.bandwidth < 3)
    if (auto* option = dynamic_cast<COptionUI*>(FindControl(kBandwidthOptions[m_choice.bandwidth])))
      option->Selected(true, false);
  // A saved index past the list selects nothing, and so starts no test.
  m_cameraCombo->SelectItem(m_choice.camera);
  // Both selections come after the rows exist, and each one starts its device's test through
  // Notify.
  m_microphoneCombo->SelectItem(m_choice.microphone);
  ShowMissingDevices();
}

void CTestDeviceDlg::ShowMissingDevices() {
  auto* tips = FindControl(L"lblTips");
  if (!tips)
    return;
  bool noCamera = m_choice.Cameras().empty(), noMicrophone = m_choice.Microphones().empty();
  const wchar_t* text = noCamera && noMicrophone ? L"未检测到摄像头和麦克风，请连接后重新打开"
                        : noCamera               ? L"未检测到摄像头，请连接后重新打开"
                        : noMicrophone           ? L"未检测到麦克风，请连接后重新打开"
                                                 : L"";
  tips->SetText(text);
  tips->SetVisible(noCamera || noMicrophone);
}

// Stores the index in the shared choice at once, though it reaches the settings only when Finish
// saves it. An index outside the list changes nothing and leaves a running test as it is.
void CTestDeviceDlg::CameraChosen(int index) {
  if (index < 0 || index >= static_cast<int>(m_choice.Cameras().size()))
    return;
  m_choice.camera = index;
  // The old test is closed before the new one opens, so m_camTest holds one test at a time and no
  // handle is lost.
  CloseCamMicTest(&m_camTest);
  NativeWindow target = m_camArea ? static_cast<NativeWindow>(m_camArea->GetDisplayWindow()) : 0;
  if (m_camArea)
    m_camArea->ShowDisplay(true);
  m_camTest = OpenCamMicTest(m_choice.Cameras()[index].id.c_str(), kTestCamera, target, GetHWND());
}

// Works as CameraChosen does, with no picture target; this dialog's window is passed so that the
// levels arrive in HandleMessage.
void CTestDeviceDlg::MicrophoneChosen(int index) {
  if (index < 0 || index >= static_cast<int>(m_choice.Microphones().size()))
    return;
  m_choice.microphone = index;
  CloseCamMicTest(&m_micTest);
  m_micTest = OpenCamMicTest(m_choice.Microphones()[index].id.c_str(), kTestMicrophone, 0, GetHWND());
}

// Scales the level to the track's width: 50 of 100 on a 300 pixel track gives 150. A scale of 0 or
// less is dropped before the division, and a level above the scale is capped at the full width.
void CTestDeviceDlg::OnMicLevel(WPARAM level, LPARAM scale) {
  if (!m_micLevel || scale <= 0)
    return;
  CControlUI* parent = m_micLevel->GetParent();
  long full = parent ? parent->GetWidth() : kLevelWidthWithoutParent;
  long width = static_cast<long>(static_cast<double>(level) / static_cast<double>(scale) * static_cast<double>(full));
  // A fixed width of 0 would stretch the bar over the whole track: silence hides it.
  m_micLevel->SetVisible(width > 0);
  if (width > 0)
    m_micLevel->SetFixedWidth(std::min(width, full));
}

void CTestDeviceDlg::OnClick(TNotifyUI& msg) {
  const std::wstring& name = msg.pSender->GetName();
  if (name == L"btnReturn") {
    Finish(true);
  } else if (name == L"btnEnter" || name == L"btnClose") {
    // The choice object outlives the dialog, so reloading the saved settings drops the picks made
    // here.
    m_choice.Load();
    Finish(false);
  }
}

// Decides once: m_finished keeps a second click from posting another result. The tests are closed
// and the choices saved before the post, so the owner finds both done when it handles the command.
void CTestDeviceDlg::Finish(bool goAhead) {
  if (m_finished)
    return;
  m_finished = true;
  CloseTests();
  if (goAhead)
    m_choice.Save();
  auto payload = std::make_unique<MsgPayload>();
  payload->i0 = goAhead ? 1 : 0;
  payload->i1 = m_interaction;
  PostMessage(m_owner, WM_MAIN_COMMAND, kResultCommand, std::move(payload));
  Close();
}

// Reached from Finish, OnFinalMessage and the destructor, so the same two pointers pass through
// here repeatedly in one dialog's life.
void CTestDeviceDlg::CloseTests() {
  CloseCamMicTest(&m_camTest);
  CloseCamMicTest(&m_micTest);
}

LRESULT CTestDeviceDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_MIC_LEVEL) {
    OnMicLevel(wParam, lParam);
    return 0;
  }
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// Covers a window destroyed without Finish as well. After the delete no member may be touched.
void CTestDeviceDlg::OnFinalMessage(HWND) {
  CloseTests();
  delete this;
}
