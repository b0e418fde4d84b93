#pragma once
// Voice messages: press btnSendMp3 to record through the room's engine, release to stop;
// a recording held a second or more is uploaded once the engine has completed its file
// (WM_VOICE_RECORDED) and, once uploaded, sent into the chat (WM_VOICE_UPLOADED). The same handler shows the network line tip while the mouse is
// over btnNetworkSwitch.
#include "UIDefs.h"

#include <functional>
#include <string>

class ClassStudentDlg;

class CVoiceMessage {
public:
  static constexpr DWORD kMaxRecordingMs = 59999;

  explicit CVoiceMessage(ClassStudentDlg& window);

  // Subscribes to the two buttons' control events.
  void Attach();
  // Class timer: a recording held too long ends as if the button had been released.
  void CheckLength();
  bool IsRecording() const { return m_startTick != 0; }
  // WM_VOICE_RECORDED: the engine's file is complete; a recording held long enough is uploaded.
  void OnRecorded();

  // The microphone voice messages use (the picker's choice; empty when there is none).
  std::function<std::string()> microphone;
  // Starts the upload of a finished recording (UpLoadMp3); tests watch the calls.
  std::function<void(const std::string& path, int seconds)> upload;
  // Milliseconds of the monotonic clock (GetTickCount); tests move it.
  std::function<DWORD()> ticks;

private:
  bool OnSendMp3Event(TEventUI& event);
  bool OnNetworkSwitchEvent(TEventUI& event);
  void StartRecording();
  void StopRecording();
  void ShowRecording(bool recording);
  const std::string& RecordingPath();

  ClassStudentDlg& m_window;
  DWORD m_startTick = 0;
  int m_recordedSeconds = 0;  // of a released recording whose file the engine still completes
  std::string m_path;
  DWORD m_idleTextColor = 0;
};
