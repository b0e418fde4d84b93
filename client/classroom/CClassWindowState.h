#pragma once
// What the classroom window remembers between messages.
#include "WinTypes.h"

#include <cstdint>
#include <string>

struct CClassWindowState {
  bool quizAnswered = false;
  bool chatEnabled = true;
  bool voiceMode = false;
  int handUpCountdown = 0;   // seconds left of a raised hand
  DWORD loginStartTick = 0;  // start of entering the room; 0 when idle
  int interaction = 0;       // 0 none, 1 audio, 2 video
  bool interactionSelf = false;  // the interacting student is the student himself
  bool onStage = false;      // the teacher put the student on stage: microphone and camera go to the class
  int newMessages = 0;
  int newQuestions = 0;
  unsigned topMessageFlags = 0;  // kTopMessage* bits
  bool desktopLayout = false;
  unsigned classTicks = 0;
  unsigned musicTicks = 0;
  bool teacherVideoShown = false;  // the teacher's video window is showing
  DWORD sendMp3DisabledTick = 0;   // when btnSendMp3 was disabled; 0 when enabled
  std::string teacherPageKey;      // the teacher's current page

  static constexpr unsigned kTopMessagePresent = 1;
  static constexpr unsigned kTopMessageLong = 2;      // more than one line: can expand
  static constexpr unsigned kTopMessageExpanded = 4;  // shown whole
};
