#pragma once
// The room session the engine returns from LoginClass. The client calls it on its GUI
// thread; calls return at once (network work happens on the engine's threads; only
// StartVoiceRecord opens its source before returning) and none of them posts
// synchronously into the caller's queue. Operations are declared in the
// order of the engine's operation table.
#include "AulixTypes.h"
#include "DocServerRecord.h"
#include "MsgPayload.h"

#include <string>
#include <vector>

class CClassRoom {
public:
  // Hands back a WM_CLASS_COMMAND payload after the window has handled `event`. The engine
  // frees it here; a payload it did not post, or one handed back twice, is logged and left
  // alone. Payloads still out when the session ends stay valid until ReleaseLib.
  virtual void EventDone(int event, MsgPayload* payload) = 0;

  // Sends a chat message: `textFlow` is the TextFlow XML (UTF-8); `flags` is 0.
  virtual void SendChat(const std::string& textFlow, int flags) = 0;

  // Where the teacher's ("tea") or the interacting student's ("stu") video goes.
  virtual void SetVideoWindow(const std::string& who, NativeWindow window) = 0;

  // Places the teacher's video inside `window`; false when the engine does not render
  // into that window.
  virtual bool PlaceVideo(NativeWindow window, int x, int y, int width, int height) = 0;

  // The student's quiz answer: question type as decimal text, answer text, display name.
  virtual void SubmitAnswer(const std::string& type, const std::string& answer, const std::string& name) = 0;

  // Asks the room for the shapes of a page announced by event 45; they arrive as event 46.
  // False when not connected (the request was not sent).
  virtual bool FetchPageShapes(const std::string& pageKey) = 0;

  // Asks for diagnostics: 1 gateway speed, 2 basic information, 3 devices, 4 document
  // upload speed, 5 switch down-stream, 6 switch up-stream, 7 connections. Answers arrive
  // as event 37 (kind 2 for code 2, kind 7 for code 7, kind 3 for code 3, else kind 1).
  virtual void DiagnosticRequest(int code) = 0;

  // The measured document servers (the client's whole list, announced order).
  virtual void SetDocServers(const std::vector<DocServerRecord>& servers) = 0;

  // Chooses network line `index`; `automatic` is 1 when the engine's own announcement led
  // to the choice, 0 when the user chose.
  virtual void SetNetLine(int index, int automatic) = 0;

  // Praises the teacher (teacher's user ID).
  virtual void Praise(const std::string& teacherUserId) = 0;

  // Raises (true) or lowers (false) the hand.
  virtual void HandUp(bool raised) = 0;

  // Answers the teacher's invitation to interact; `reserved` is 0.
  virtual void AnswerInvitation(bool accepted, int reserved) = 0;

  // Records the named PulseAudio source (its name as listed by the sound server, UTF-8)
  // into an MP3 file at `mp3Path` until StopVoiceRecord. 0 = started; otherwise an error
  // number: 1 no sound server, 2 no such source or it cannot be opened, 3 the file cannot
  // be written, 4 a recording already runs.
  virtual int StartVoiceRecord(const std::string& microphone, const std::string& mp3Path) = 0;

  // Ends the recording at the length it was held (from StartVoiceRecord to this call) and
  // returns at once; the MP3 file is complete when WM_VOICE_RECORDED arrives at the session's
  // window. No effect when none runs.
  virtual void StopVoiceRecord() = 0;

protected:
  // Sessions end through LogoutClass only.
  virtual ~CClassRoom() = default;
};
