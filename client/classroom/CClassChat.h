#pragma once
// The chat side of the classroom window: the room's chat events (history, messages, lines
// for the chat, gifts), the window's own chat lines, the teacher-only view, links in chat
// entries, the emoticon picker and the bullet chat overlay.
#include "MsgPayload.h"
#include "UIDefs.h"

#include <memory>
#include <string>

class CClassEventHandler;
class CPopupLiteralDlg;
class ClassStudentDlg;
class ChatListCtrl;
struct MemberRecord;

class CClassChat {
public:
  explicit CClassChat(ClassStudentDlg& window);
  ~CClassChat();

  // Registers the chat rows of the room's events.
  void Register(CClassEventHandler& events);

  // A line of display markup (trusted: callers escape what came from the network).
  void AppendLine(const std::wstring& markup);
  // Text that came from the network, shown as it is, never as markup.
  void AppendText(const std::string& utf8);
  // Empties the chat, question and teacher lists.
  void Clear();

  // "link", "selectchanged" of optTeaMsg/optSubtitle and the click on btnFace; true when
  // the notification was one of these.
  bool Notify(TNotifyUI& msg);
  // WM_MAIN_COMMAND 0: the emoticon picked in the picker goes into the input box.
  void InsertEmoticon(int index);

  CPopupLiteralDlg* Overlay() const { return m_overlay.get(); }

private:
  void History(const MsgPayload& payload);
  void Message(const MsgPayload& payload);
  void Gift(const MsgPayload& payload);
  void AddText(ChatListCtrl* list, const MemberRecord& sender, const std::wstring& markup, const std::wstring& time,
               int seconds);
  void CountNew(bool question);
  void OpenLink(const std::wstring& target);
  void ShowTeacherOnly(bool teacherOnly);
  void SwitchOverlay(bool on);
  void OpenFacePicker();

  ClassStudentDlg& m_window;
  std::unique_ptr<CPopupLiteralDlg> m_overlay;
  bool m_overlayRefusalTold = false;  // the chat said once that this desktop cannot show it
  HWND m_facePicker = nullptr;  // the picker deletes itself when its window is gone
};
