#pragma once
// The classroom window's whiteboard and documents: the engine's document, attachment,
// page, shape, pointer and scroll events, the commands that show a page or a local
// document, the page buttons and the two course file popups.
#include "CUploadFileDlg.h"
#include "MsgPayload.h"

#include <string>

class CClassEventHandler;
class CControlUI;
class ClassStudentDlg;

class CDocumentRows {
public:
  explicit CDocumentRows(ClassStudentDlg& window);

  // Registers the event rows and lets the board and the popups show their boxes.
  void Register(CClassEventHandler& events);
  // True when the click was one of the document buttons.
  bool OnClick(CControlUI* sender);
  // WM_MAIN_COMMAND 10: a local document was added by the document popup.
  void OnLocalDocument(const MsgPayload& payload);
  // The real page count of the local document on show, read from its file.
  void LocalPages(int count);
  // WM_MAIN_COMMAND 22: show the document list's current page.
  void ShowListPage();

  // Empties both popups; with `board` also the document list and the whiteboard.
  void Reset(bool board);

  CUploadFileDlg& DocumentPopup() { return m_documents; }
  CUploadFileDlg& AttachmentPopup() { return m_attachments; }

  // Absurd page counts from the room are cut to what a 4-digit page number can name.
  static constexpr int kMaxPages = 9999;

private:
  void DocumentList(const MsgPayload& payload);
  void DocumentAdded(const MsgPayload& payload);
  void DocumentRemoved(const std::string& number);
  void AttachmentList(const MsgPayload& payload);
  void Shapes(const MsgPayload& payload);
  void PageCleared(const std::string& key);
  void PageShown(const std::string& key);
  void FillList(const std::string& number);
  void BoardPages(int count);
  void CreateWhiteBoard();
  // Puts a course document picked in the document popup on the board.
  void ShowDocument(int number);
  void ShowPopup(CUploadFileDlg& popup, CControlUI* button);
  void ShowBox(const std::wstring& text);
  void UpdatePageLabels();
  void RememberPage(const std::string& key);

  ClassStudentDlg& m_window;
  CUploadFileDlg m_documents;
  CUploadFileDlg m_attachments;
};
