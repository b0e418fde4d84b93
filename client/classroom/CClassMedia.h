#pragma once
// The media side of the classroom window: class music, and the teacher's and the
// interacting student's video, which the engine delivers to their controls' handles.
#include "MsgPayload.h"
#include "UIDefs.h"

class CClassEventHandler;
class ClassStudentDlg;

class CClassMedia {
public:
  explicit CClassMedia(ClassStudentDlg& window) : m_window(window) {}

  // Registers the class music row and lets the teacher's video report its area (1128).
  void Register(CClassEventHandler& events);
  void AttachPlayers();
  // Event 1: the room learns where the teacher's ("tea") and the student's ("stu") video go.
  void GiveVideoWindows();
  void ShowTeacherVideo(bool show);
  void ShowStudentVideo(bool show);
  // Message 1128: true when the engine placed the video itself.
  bool OnVideoArea(WPARAM player, const RECT& area);

private:
  void ClassMusic(const MsgPayload& payload);

  ClassStudentDlg& m_window;
};
