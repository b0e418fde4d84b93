#pragma once
// What the classroom window does when the student uses its controls: clicks, the full-screen
// switch, the volume slider, the chat tabs and their counters. The window forwards every
// click and notification it does not handle itself.
#include "CDeviceChoice.h"
#include "UIDefs.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class CAboutAppDlg;

class ClassStudentDlg;
class CTestDeviceDlg;

class CClassCommands {
public:
  static constexpr std::int64_t kPraisePauseSeconds = 31;
  static constexpr std::int64_t kSendPauseSeconds = 2;
  static constexpr int kMaxChatCharacters = 200;

  explicit CClassCommands(ClassStudentDlg& window);
  ~CClassCommands();

  // True when the click was one of the window's commands.
  bool OnClick(TNotifyUI& msg);
  // True when the notification was taken.
  bool Notify(TNotifyUI& msg);
  // The send steps (btnSendChat and Return).
  void SendChat();
  // The device test over the content, opened with the interaction flag (1: the student
  // asks to interact). Returns the open dialog (the one already open, if any).
  CTestDeviceDlg* OpenDeviceTest(int interaction);
  // Closes the device test and its camera and microphone tests, when it is open.
  void CloseDeviceTest();
  CTestDeviceDlg* OpenedDeviceTest() const;
  // The camera, microphone and bandwidth choice the device test works on.
  CDeviceChoice& Devices() { return m_devices; }
  // The engine's name of the microphone chosen for voice messages; empty without one.
  std::string VoiceMicrophone();
  // Lists the members whose name holds the search box's text (nothing without a text).
  void Search();
  // WM_SPEAKER_VOLUME: the volume read when the window first showed (-1: unknown). Dropped
  // when the student set the volume meanwhile.
  void OnSpeakerVolumeRead(int volume);

  // Seconds since 1970; tests move the clock.
  std::function<std::int64_t()> now;
  // The default playback device's volume (SpeakerVolume); tests watch the calls.
  std::function<int(int)> speakerVolume;
  // The default browser.
  std::function<bool(const std::string&)> openWebAddress;

private:
  void Praise();
  void ToggleHandUp();
  void ChooseMicrophone(CControlUI* button);
  void SwitchVoiceInput();
  void ShowChat(bool show);
  void ShowDocuments(bool show);
  void FollowTeacherVideo(bool visible);
  void SelectTab(int tab);
  void OnTabSelected(int tab);
  void SetFullScreen(bool full);
  void CloseSearch();
  void ToggleMute();
  // The speaker button shows whether the class is muted (and what a click does).
  void ShowSpeakerState();
  void ReadSpeakerVolume();
  void OpenHelp();
  void ShowUpdateState();
  bool Banned();

  struct Remembered {
    bool title = true, feature = true, doc = true, chat = true, expandDoc = false, expandChat = false;
    RECT contentInset{};
    bool right = true;
  };

  ClassStudentDlg& m_window;
  bool m_volumeAwaited = false;
  std::thread m_volumeReader;  // joined when the window goes
  CDeviceChoice m_devices;
  HWND m_deviceTest = nullptr;
  Remembered m_beforeFullScreen;
  std::unique_ptr<CAboutAppDlg> m_about;
};
