#pragma once
// The classroom window's own messages: the keys it takes, WM_MAIN_COMMAND from its dialogs
// and workers, the teacher video area, the voice upload result and the microphone level.
#include "MsgPayload.h"
#include "UIDefs.h"
#include "WinTypes.h"

class ClassStudentDlg;

class CMainCommandHandler {
public:
  // WM_MAIN_COMMAND numbers.
  static constexpr WPARAM kEmoticon = 0;
  static constexpr WPARAM kQuizAnswer = 1;
  static constexpr WPARAM kLocalDocument = 10;
  static constexpr WPARAM kShowPage = 22;
  static constexpr WPARAM kNetLine = 30;
  static constexpr WPARAM kClassControlFile = 32;
  static constexpr WPARAM kPublishDecision = 33;
  static constexpr WPARAM kLastCommand = 36;
  // Commands below this one need a room session.
  static constexpr WPARAM kFirstAlwaysHandled = 32;

  explicit CMainCommandHandler(ClassStudentDlg& window) : m_window(window) {}

  // True when the key was taken (Return sends, Escape leaves full screen).
  bool OnKeyDown(WPARAM key);
  void OnMainCommand(WPARAM command, const MsgPayload* payload);
  void OnVoiceUploaded(const MsgPayload* payload);
  void OnMicLevel(WPARAM level, LPARAM scale);

  // The width of the microphone level bar: 15 for silence up to 51.
  static long MicLevelWidth(double level, long scale);

private:
  void Dispatch(WPARAM command, const MsgPayload& payload);
  void SetNetLine(int line);
  void DecidePublish(int handUp, int publish);
  bool FakeMicLevel() const;

  ClassStudentDlg& m_window;
};
