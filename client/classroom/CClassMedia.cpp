/*
 * Connects the classroom's video controls and class music to the room and the media library.
 * AttachPlayers sets up the controls and makes the teacher's player report area changes, which
 * come back through OnVideoArea; GiveVideoWindows passes both display windows to the room and
 * needs the room to exist by then.
 */
#include "CClassMedia.h"

#include "CButtonUI.h"
#include "CClassEventHandler.h"
#include "CData.h"
#include "CLogFile.h"
#include "CMediaLib.h"
#include "CPlayerWdg.h"
#include "ClassEvent.h"
#include "ClassStudentDlg.h"
#include "WinMessages.h"

void CClassMedia::Register(CClassEventHandler& events) {
  events.On(EV_CLASS_MUSIC, [this](const MsgPayload& p) { ClassMusic(p); });
}

void CClassMedia::AttachPlayers() {
  CClassControls& c = m_window.Controls();
  c.playerTea->SetAspectRatio(CPlayerWdg::kRatio4x3);
  c.playerStudent->SetAspectRatio(CPlayerWdg::kRatio4x3);
  c.playerTea->SetAreaListener(&m_window, WM_VIDEO_AREA_CHANGED);
}

void CClassMedia::GiveVideoWindows() {
  CClassRoom* room = CData::Instance().GetRoom();
  if (!room)
    return;
  CClassControls& c = m_window.Controls();
  room->SetVideoWindow("tea", c.playerTea->GetDisplayWindow());
  room->SetVideoWindow("stu", c.playerStudent->GetDisplayWindow());
}

void CClassMedia::ShowTeacherVideo(bool show) {
  // Frames show only while the engine delivers them; when the stream stalls the teacher's
  // picture behind shows by itself.
  m_window.Controls().playerTea->ShowDisplay(show);
}

// Hides the whole control, whereas the teacher's control stays in place and just its display is
// switched.
void CClassMedia::ShowStudentVideo(bool show) {
  CPlayerWdg* player = m_window.Controls().playerStudent;
  player->SetVisible(show);
  player->ShowDisplay(show);
}

// The player value is compared as a pointer and not dereferenced. False comes back for another
// player, for no room, and for a live mode other than 1.
bool CClassMedia::OnVideoArea(WPARAM player, const RECT& area) {
  CPlayerWdg* teacher = m_window.Controls().playerTea;
  CClassRoom* room = CData::Instance().GetRoom();
  if (reinterpret_cast<CPlayerWdg*>(player) != teacher || !room || CData::Instance().GetLiveMode() != 1)
    return false;
  // The rectangle's edges become a size: left 100 and right 420 give a width of 320.
  return room->PlaceVideo(teacher->GetDisplayWindow(), area.left, area.top, area.right - area.left,
                          area.bottom - area.top);
}

// The button follows the event even without a media library; playing and stopping need one.
void CClassMedia::ClassMusic(const MsgPayload& payload) {
  CButtonUI* button = m_window.Controls().btnPlayMusic;
  CMediaLib* media = CData::Instance().GetMediaLib();
  if (payload.i0) {
    button->SetNormalImage(L"btn_playmusic_00.png");
    button->SetVisible(true);
    TheLog().Write(1, "ClassStudentDlg::MessageHandler", "class music on: %s", payload.s0.c_str());
    if (media)
      media->PlayMusic(payload.s0);
    return;
  }
  button->SetVisible(false);
  TheLog().Write(1, "ClassStudentDlg::MessageHandler", "class music off (%s)",
                 media && media->IsMusicPlaying() ? "was playing" : "was silent");
  if (media && media->IsMusicPlaying())
    media->StopMusic();
}
