/*
 * Keeps the document list, the whiteboard, the two file popups and the records in CData in step as
 * the room, the teacher and the student change documents and pages. Pages are named by a key made
 * of a four-character document number and a four-digit page, which the helpers build and take
 * apart. PageShown follows the teacher, while ShowListPage and ShowDocument follow the student's
 * own browsing; State().teacherPageKey is what tells the two apart. Local files take a separate
 * path: OnLocalDocument shows one page, and LocalPages extends the list once the count is known.
 */
#include "CDocumentRows.h"

#include "CButtonUI.h"
#include "CClassEventHandler.h"
#include "CData.h"
#include "CDocListCtrl.h"
#include "CLabelUI.h"
#include "CMessageWnd.h"
#include "CWhiteBoardUI.h"
#include "ClassEvent.h"
#include "ClassStudentDlg.h"
#include "PointerRecord.h"
#include "TextConv.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Document "0012" and page 3 give "00120003". The remainder keeps the page at four digits, so
// 10001 would come out as 0001.
std::string PageKey(const std::string& number, int page) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", page % 10000);
  return number + digits;
}

// "00120003" gives 3. A key shorter than eight characters gives 0, which stands for no page since
// pages count from 1.
int PageOf(const std::string& key) { return key.size() >= 8 ? std::atoi(key.substr(4, 4).c_str()) : 0; }

// The unsigned char parameter matters: names can hold UTF-8 bytes, and std::tolower is undefined
// for negative values other than EOF.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The icon of a local document's first page in the list.
std::wstring LocalIcon(const std::string& name) {
  // "Lesson.PPTX" gives "pptx" and the slide icon; a name without a dot has an empty extension and
  // falls through to the document icon.
  size_t dot = name.rfind('.');
  std::string ext = Lower(dot == std::string::npos ? std::string() : name.substr(dot + 1));
  if (ext == "pdf")
    return L"pdffile.png";
  if (ext == "ppt" || ext == "pptx")
    return L"pptfile.png";
  return L"docfile.png";
}

}  // namespace

CDocumentRows::CDocumentRows(ClassStudentDlg& window)
    : m_window(window), m_documents(false, L"上传课件"), m_attachments(true) {
  m_documents.ClearFiles();
  m_attachments.ClearFiles();
}

// Empties the popups in both cases; the page list and the board are cleared when board is true.
// The records in CData are not touched here.
void CDocumentRows::Reset(bool board) {
  m_documents.ClearFiles();
  m_attachments.ClearFiles();
  if (!board)
    return;
  m_window.Controls().doclistCtrl->ClearList();
  m_window.Controls().whiteBoardUI->ClearBoard();
}

// Sets the board and popup callbacks as well as the event rows. They capture this object or the
// window's controls by reference, so both must outlive the board, the popups and the event table.
void CDocumentRows::Register(CClassEventHandler& events) {
  CClassControls& c = m_window.Controls();
  c.whiteBoardUI->SetLocalFailure([this] { ShowBox(L"本地打开文档失败，文档被占用或无效!"); });
  c.whiteBoardUI->SetLocalPages([this](int count) { LocalPages(count); });
  c.whiteBoardUI->SetMessageBox([this](const std::wstring& text) { CMessageWnd::Notify(m_window.GetHWND(), text, 0); });
  for (CUploadFileDlg* popup : {&m_documents, &m_attachments})
    popup->SetMessageBox([this](const std::wstring& text) { ShowBox(text); });
  m_documents.SetDocumentOpener([this](int number) { ShowDocument(number); });

  events.On(EV_BOARD_SCROLL, [&c](const MsgPayload& p) { c.whiteBoardUI->ScrollToPercent(p.s0, p.i0); });
  events.On(EV_ATTACHMENT_LIST, [this](const MsgPayload& p) { AttachmentList(p); });
  events.On(EV_ATTACHMENT_ADDED, [this](const MsgPayload& p) {
    const AttachmentRecord& record = *p.Records<AttachmentRecord>();
    m_attachments.AddFile(record.id, Utf8ToWide(record.name));
    CData::Instance().AddAttachment(record);
  });
  events.On(EV_ATTACHMENT_REMOVED, [this](const MsgPayload& p) {
    m_attachments.RemoveFile(p.i0);
    CData::Instance().RemoveAttachment(p.i0);
  });
  events.On(EV_DOC_LIST, [this](const MsgPayload& p) { DocumentList(p); });
  events.On(EV_DOC_ADDED, [this](const MsgPayload& p) { DocumentAdded(p); });
  events.On(EV_DOC_REMOVED, [this](const MsgPayload& p) { DocumentRemoved(p.s0); });
  events.On(EV_PENDING_PAGES, [](const MsgPayload& p) {
    const std::string* keys = p.Records<std::string>();
    // i0 is the number of keys; a null record pointer ends the loop before its first pass.
    for (int i = 0; keys && i < p.i0; ++i)
      CData::Instance().AddShapeRequest(keys[i]);
  });
  events.On(EV_SHAPES, [this](const MsgPayload& p) { Shapes(p); });
  events.On(EV_PAGE_CLEARED, [this](const MsgPayload& p) { PageCleared(p.s0); });
  events.On(EV_PAGE_SHOWN, [this](const MsgPayload& p) { PageShown(p.s0); });
  events.On(EV_POINTER, [&c](const MsgPayload& p) {
    if (const PointerRecord* pointer = p.Records<PointerRecord>())
      c.whiteBoardUI->ShowLaser(pointer->x, pointer->y, p.i0 != 0);
  });
  events.On(EV_BOARD_PAGES, [this](const MsgPayload& p) { BoardPages(p.i0); });
}

// The list replaces what was there, so the popup and CData are both emptied first; an empty list
// therefore leaves no attachments.
void CDocumentRows::AttachmentList(const MsgPayload& payload) {
  CData& data = CData::Instance();
  data.ClearAttachments();
  m_attachments.ClearFiles();
  const AttachmentRecord* records = payload.Records<AttachmentRecord>();
  for (int i = 0; records && i < payload.i0; ++i) {
    m_attachments.AddFile(records[i].id, Utf8ToWide(records[i].name));
    data.AddAttachment(records[i]);
  }
}

void CDocumentRows::DocumentList(const MsgPayload& payload) {
  CData& data = CData::Instance();
  data.KeepLocalDocs();
  // Copied before the room's documents are added, so the copy holds the local ones alone and the
  // last loop can append them to the rebuilt popup without listing room documents twice.
  std::vector<DocRecord> local = data.GetDocs();
  m_documents.ClearFiles();
  const DocRecord* records = payload.Records<DocRecord>();
  for (int i = 0; records && i < payload.i0; ++i) {
    data.AddDoc(records[i]);
    // A document without a page address is still stored in CData, but isn't offered in the popup.
    if (records[i].pageUrl.empty())
      continue;
    // Number "0012" gives the key "00120001", the document's first page.
    m_window.Controls().doclistCtrl->SetDocumentPageKey(records[i].number + "0001");
    m_documents.AddFile(std::atoi(records[i].number.c_str()), Utf8ToWide(records[i].name));
  }
  for (const DocRecord& doc : local)
    m_documents.AddFile(std::atoi(doc.number.c_str()), Utf8ToWide(doc.name));
}

void CDocumentRows::DocumentAdded(const MsgPayload& payload) {
  const DocRecord& record = *payload.Records<DocRecord>();
  m_documents.AddFile(std::atoi(record.number.c_str()), Utf8ToWide(record.name));
  // The record held under this number is removed first, so the new one takes its place.
  CData::Instance().RemoveDoc(record.number);
  CData::Instance().AddDoc(record);
}

void CDocumentRows::DocumentRemoved(const std::string& number) {
  m_documents.RemoveFile(std::atoi(number.c_str()));
  CData::Instance().RemoveDoc(number);
}

// Each shape is stored as well as handed to the board, so the record doesn't depend on which page
// is on screen. PageCleared likewise clears both.
void CDocumentRows::Shapes(const MsgPayload& payload) {
  const ShapeRecord* records = payload.Records<ShapeRecord>();
  CWhiteBoardUI* board = m_window.Controls().whiteBoardUI;
  for (int i = 0; records && i < payload.i0; ++i) {
    CData::Instance().StoreShape(records[i]);
    board->ApplyShape(records[i]);
  }
}

void CDocumentRows::PageCleared(const std::string& key) {
  CData::Instance().ClearPageShapes(key);
  m_window.Controls().whiteBoardUI->ClearPage(key);
}

// Moves the student to the teacher's page, even away from a page opened on their own. The key is
// saved first because ShowListPage later compares against it.
void CDocumentRows::PageShown(const std::string& key) {
  CClassControls& c = m_window.Controls();
  m_window.State().teacherPageKey = key;
  // The student is now on the teacher's page, so the way back to it isn't needed.
  c.createWhiteBoardLayout->SetVisible(false);
  std::string number = key.substr(0, std::min<size_t>(key.size(), 4));
  // The list is rebuilt when the document changes, not on each page turn. An empty key falls back
  // to the whiteboard document.
  if (c.doclistCtrl->GetDocumentNumber() != number || number.empty())
    FillList(number.empty() ? std::string(CData::kWhiteboardDoc) : number);
  RememberPage(key);
  c.doclistCtrl->SelectPage(PageOf(key));
  UpdatePageLabels();
  c.whiteBoardUI->OpenPage(key, CData::Instance().GetPageUrl(key, false));
}

// Rebuilds the list from the stored record, with the page count held between 0 and kMaxPages. The
// list gets its document before the loop, which asks it whether it shows the whiteboard.
void CDocumentRows::FillList(const std::string& number) {
  CDocListCtrl* list = m_window.Controls().doclistCtrl;
  CData& data = CData::Instance();
  list->ClearList();
  int pages = std::clamp(data.GetDoc(number).pageCount, 0, kMaxPages);
  list->SetDocument(number, pages);
  for (int page = 1; page <= pages; ++page) {
    std::string key = PageKey(number, page), file;
    // GetPageFile's path in file is used whatever the result: a page not yet cached is still added
    // under it, and for documents other than the whiteboard a thumbnail is requested for the same
    // path.
    bool cached = data.GetPageFile(key, file, true);
    if (!list->IsWhiteboard() && !cached)
      list->AddThumbRequest(page, data.GetPageUrl(key, true), file);
    list->AddPage(page, Utf8ToWide(file));
  }
}

// Writes the page into the document's record, where ShowDocument finds it: "00120003" sets
// currentPage to 3 for "0012". An unknown document is skipped, so no record with an empty number
// gets added.
void CDocumentRows::RememberPage(const std::string& key) {
  CData& data = CData::Instance();
  DocRecord doc = data.GetDoc(key.substr(0, std::min<size_t>(key.size(), 4)));
  if (doc.number.empty())
    return;
  doc.currentPage = PageOf(key);
  data.AddDoc(doc);
}

void CDocumentRows::UpdatePageLabels() {
  CClassControls& c = m_window.Controls();
  c.lblPageState->SetText(c.doclistCtrl->GetPageStateText());
  c.lblFullScreenPageState->SetText(c.doclistCtrl->GetPageStateText());
}

// The count is stored even while another document is listed, so that a later FillList can use it;
// the visible list changes just when it shows the whiteboard.
void CDocumentRows::BoardPages(int count) {
  CData::Instance().SetWhiteboardPages(count);
  CDocListCtrl* list = m_window.Controls().doclistCtrl;
  if (list->IsWhiteboard())
    list->SetWhiteboardPageCount(std::clamp(count, 0, kMaxPages));
}

// Opens whatever page the list has selected, so the selection must be made before the call. The
// layout leading back appears when that page differs from the teacher's.
void CDocumentRows::ShowListPage() {
  CClassControls& c = m_window.Controls();
  UpdatePageLabels();
  std::string key = c.doclistCtrl->GetCurrentPageKey();
  c.whiteBoardUI->OpenPage(key, CData::Instance().GetPageUrl(key, false));
  RememberPage(key);
  c.createWhiteBoardLayout->SetVisible(key != m_window.State().teacherPageKey);
}

void CDocumentRows::ShowDocument(int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", number % 10000);
  FillList(digits);
  CDocListCtrl* list = m_window.Controls().doclistCtrl;
  // The page the student saw last in it, else the first; 回到老师页面 leads back.
  int last = CData::Instance().GetDoc(digits).currentPage;
  // A document not opened before has currentPage 0, which becomes page 1.
  list->SelectPage(std::max(1, last));
  ShowListPage();
}

void CDocumentRows::OnLocalDocument(const MsgPayload& payload) {
  // The pointer serves to identify the sender: requests from the attachments popup, or another
  // source, are ignored.
  if (payload.p != &m_documents)
    return;
  CClassControls& c = m_window.Controls();
  CData& data = CData::Instance();
  char number[16];
  std::snprintf(number, sizeof number, "%04d", payload.i0 % 10000);
  DocRecord doc = data.GetDoc(number);
  CDocListCtrl* list = c.doclistCtrl;
  list->ClearList();
  // One page until the file has been read (LocalPages): the record's page count only marks it as local.
  list->AddPage(1, LocalIcon(doc.name));
  list->SetDocument(number, 1);
  list->SelectPage(1);
  c.lblPageState->SetText(list->GetPageStateText());
  std::string first = PageKey(number, 1);
  // The page is opened from a local file path here, where room documents use GetPageUrl.
  c.whiteBoardUI->OpenPage(first, data.GetLocalPageFile(first));
}

// The board reports the count after reading the file, and by then the list may show a different
// document; the check keeps the count from reaching a document that isn't local. A count of 0
// becomes 1, matching the page already listed.
void CDocumentRows::LocalPages(int count) {
  CDocListCtrl* list = m_window.Controls().doclistCtrl;
  if (!CData::Instance().IsLocalDoc(list->GetDocumentNumber()))
    return;
  list->ExtendPages(std::clamp(count, 1, kMaxPages));
  UpdatePageLabels();
}

// True means the button belongs to the documents and the click is dealt with. The page buttons
// just move the list's selection; opening the page on the board is ShowListPage's work.
bool CDocumentRows::OnClick(CControlUI* sender) {
  CClassControls& c = m_window.Controls();
  if (sender == c.btnPrevPage || sender == c.btnFullScreenPrevPage)
    c.doclistCtrl->PreviousPage();
  else if (sender == c.btnNextPage || sender == c.btnFullScreenNextPage)
    c.doclistCtrl->NextPage();
  else if (sender == c.btnCreateWhiteBoard)
    CreateWhiteBoard();
  else if (sender == c.btnMyDoc)
    ShowPopup(m_documents, sender);
  else if (sender == c.btnUploadDoc || sender == c.btnPlayVideo)
    ShowPopup(m_attachments, sender);
  else
    return false;
  return true;
}

// Takes the student back to the teacher's page, and does nothing until the teacher has shown one.
// The list is set to that document and page before the message goes out.
void CDocumentRows::CreateWhiteBoard() {
  const std::string& key = m_window.State().teacherPageKey;
  if (key.empty())
    return;
  CDocListCtrl* list = m_window.Controls().doclistCtrl;
  list->SetDocumentPageKey(key);
  list->SelectPage(PageOf(key));
  auto payload = std::make_unique<MsgPayload>();
  payload->i0 = PageOf(key);
  // Posted rather than called, so the page opens from the message loop after this click has
  // finished. The payload's ownership moves into the message, so it can't be used here afterwards.
  PostMessage(m_window.GetHWND(), WM_MAIN_COMMAND, CDocListCtrl::kShowPage, std::move(payload));
}

void CDocumentRows::ShowPopup(CUploadFileDlg& popup, CControlUI* button) {
  // A button without a parent serves as its own container, so the popup still gets a rectangle to
  // be placed by.
  CControlUI* container = button->GetParent() ? button->GetParent() : button;
  popup.ShowPopup(m_window.GetHWND(), button->GetPos(), container->GetPos());
}

void CDocumentRows::ShowBox(const std::wstring& text) {
  CMessageWnd::Ask(m_window.GetHWND(), text, L"确定", L"取消", nullptr);
}
