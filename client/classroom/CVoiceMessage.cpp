/*
 * Turns a press and release of the record button into a voice recording made by the room's engine,
 * and later into an upload. StartRecording asks the engine to record and notes the tick.
 * StopRecording works out the held time, ends the recording and keeps the whole seconds, and
 * OnRecorded takes those seconds up once the file is complete. A start tick of 0 means idle, and a
 * seconds count of 0 means there is nothing to send.
 */
#include "CVoiceMessage.h"

#include "AppPaths.h"
#include "CButtonUI.h"
#include "CClassCommands.h"
#include "CData.h"
#include "CLabelUI.h"
#include "ClassStudentDlg.h"
#include "TextConv.h"
#include "UpLoadMp3.h"
#include "WinApi.h"

#include <ctime>
#include <filesystem>
#include <system_error>

namespace {
constexpr int kShortNoticeSeconds = 3;
constexpr DWORD kRecordingTextColor = 0xFFF04A45;
}  // namespace

CVoiceMessage::CVoiceMessage(ClassStudentDlg& window)
    : microphone([&window] { return window.Commands().VoiceMicrophone(); }),
      upload(UpLoadMp3),
      ticks(GetTickCount),
      m_window(window) {}

void CVoiceMessage::Attach() {
  CClassControls& c = m_window.Controls();
  c.btnSendMp3->OnEvent += [this](TEventUI& event) { return OnSendMp3Event(event); };
  c.btnNetworkSwitch->OnEvent += [this](TEventUI& event) { return OnNetworkSwitchEvent(event); };
  // Remembers the skin's own colour, which ShowRecording puts back after the recording colour.
  m_idleTextColor = c.btnSendMp3->GetTextColor();
}

bool CVoiceMessage::OnNetworkSwitchEvent(TEventUI& event) {
  CClassControls& c = m_window.Controls();
  if (event.Type == UIEVENT_MOUSEENTER) {
    const RECT& button = c.btnNetworkSwitch->GetPos();
    long width = c.switchTip->GetFixedWidth(), height = c.switchTip->GetFixedHeight();
    // Puts the tip's right edge 23 to the right of the button's centre: a button from 400 to 440
    // and a tip 200 wide give left 420 + 23 - 200 = 243 and right 443.
    long left = (button.left + button.right) / 2 + 23 - width;
    c.switchTip->SetFloatPos(RECT{left, button.bottom + 2, left + width, button.bottom + 2 + height});
    c.switchTip->SetVisible(true);
  } else if (event.Type == UIEVENT_MOUSELEAVE) {
    c.switchTip->SetVisible(false);
  }
  return true;
}

bool CVoiceMessage::OnSendMp3Event(TEventUI& event) {
  // After a recording is accepted the button is disabled, so the release that follows a
  // CheckLength stop is dropped here.
  if (!m_window.Controls().btnSendMp3->IsEnabled())
    return true;
  if (event.Type == UIEVENT_BUTTONDOWN)
    StartRecording();
  else if (event.Type == UIEVENT_BUTTONUP)
    StopRecording();
  return true;
}

const std::string& CVoiceMessage::RecordingPath() {
  // The name is chosen at the first recording and kept, so later recordings of this object use the
  // same path. The error_code overload keeps a folder that cannot be made from throwing.
  if (m_path.empty()) {
    std::string folder = GetDataFolder() + "/Temp";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    m_path = folder + "/" + std::to_string(static_cast<long long>(std::time(nullptr))) + ".mp3";
  }
  return m_path;
}

void CVoiceMessage::StartRecording() {
  if (IsRecording())
    return;
  CData& data = CData::Instance();
  if (data.GetSelfMember().chatBanned) {
    m_window.ShowNotice(L"您已经被禁言!", kShortNoticeSeconds);
    return;
  }
  std::string mic = microphone();
  const std::string& path = RecordingPath();
  CClassRoom* room = data.GetRoom();
  // Stays -1 when there is no room or no microphone, which leads to the last two notices; a
  // positive result is shown to the student as the engine's number.
  int result = -1;
  if (room && !mic.empty()) {
    // Taken before the engine call, so that the opening time counts towards the held time.
    DWORD pressed = ticks();  // opening the microphone takes a moment of the hold
    result = room->StartVoiceRecord(mic, path);
    if (result == 0) {
      m_startTick = pressed ? pressed : 1;  // 0 means idle
      ShowRecording(true);
      return;
    }
  }
  if (result > 0)
    m_window.ShowNotice(L"录音失败(" + std::to_wstring(result) + L")，请确保麦克风有效！", 0);
  else if (mic.empty())
    m_window.ShowNotice(L"未检测到麦克风！", kShortNoticeSeconds);
  else
    m_window.ShowNotice(L"打开麦克风失败，请确保麦克风未被占用或有效！" + Utf8ToWide(mic), 0);
}

void CVoiceMessage::StopRecording() {
  CClassRoom* room = CData::Instance().GetRoom();
  if (!IsRecording() || !room)
    return;
  // The length is what was held, taken before the engine is asked to end anything.
  DWORD seconds = (ticks() - m_startTick) / 1000;
  m_startTick = 0;
  room->StopVoiceRecord();
  ShowRecording(false);
  if (seconds < 1) {
    m_window.ShowNotice(L"录音时间太短!", kShortNoticeSeconds);
    return;
  }
  CButtonUI* button = m_window.Controls().btnSendMp3;
  button->SetEnabled(false);
  // Read from GetTickCount and not from ticks, because the window's class timer compares it with
  // GetTickCount before enabling the button again. 0 is stored as 1, since 0 means no pause is
  // running.
  DWORD disabled = GetTickCount();
  m_window.State().sendMp3DisabledTick = disabled ? disabled : 1;
  m_recordedSeconds = static_cast<int>(seconds);
}

void CVoiceMessage::OnRecorded() {
  if (m_recordedSeconds == 0)
    return;  // a press too short to send
  int seconds = m_recordedSeconds;
  // Cleared before the upload starts, so a second notification for the same recording sends
  // nothing.
  m_recordedSeconds = 0;
  upload(m_path, seconds);
}

void CVoiceMessage::CheckLength() {
  // The limit is 59999 and the test is "more than", so a hold of 60000 ms is stopped and counts as
  // 60 seconds.
  if (IsRecording() && ticks() - m_startTick > kMaxRecordingMs)
    StopRecording();
}

void CVoiceMessage::ShowRecording(bool recording) {
  CButtonUI* button = m_window.Controls().btnSendMp3;
  button->SetTextColor(recording ? kRecordingTextColor : m_idleTextColor);
  button->SetText(recording ? L"录音中..." : L"按住说话");
}
