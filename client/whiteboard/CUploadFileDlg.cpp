/*
 * Runs the popup that lists course documents or attachments and acts on the one picked. The file
 * map lives in the object and outlasts the window: files may be added or removed while the popup
 * is closed, and InitWindow fills the new list from the map. Picks go to the document callback or
 * to CData, while a file opened from disk is registered with CData and announced to the parent by
 * message. Losing activation closes the popup, except while the file dialog is up.
 */
#include "CUploadFileDlg.h"

#include "CButtonUI.h"
#include "CData.h"
#include "CFileDialog.h"
#include "CUploadFileList.h"
#include "DesktopOpen.h"
#include "MsgPayload.h"
#include "TextConv.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The popup spans from 217 to 15 pixels above the container's top, so it is 202 high.
constexpr long kAbove = 217;
constexpr long kGap = 15;

bool IsLocalClass() { return CData::Instance().GetLiveMode() == CUploadFileDlg::kClassTypeLocal; }

}  // namespace

CUploadFileDlg::CUploadFileDlg(bool attachments, std::wstring buttonText)
    : m_attachments(attachments), m_buttonText(std::move(buttonText)) {}

RECT CUploadFileDlg::PopupRect(const RECT& button, const RECT& container) {
  // Centres the popup on the button: were kWidth 200 and the button 300 to 360, left would be 300
  // - 140 / 2 = 230, and both centres would lie at 330.
  long left = button.left - (button.left - button.right + kWidth) / 2;
  return RECT{left, container.top - kAbove, left + kWidth, container.top - kGap};
}

void CUploadFileDlg::ShowPopup(HWND parent, const RECT& button, const RECT& container) {
  CWindowWnd* owner = CWindowWnd::FromHandle(parent);
  if (!owner)
    return;
  m_parent = parent;
  RECT rc = PopupRect(button, container);
  // The rectangles are in the owner's client coordinates, but a popup window is placed in screen
  // coordinates.
  POINT topLeft = owner->ClientToScreen(POINT{rc.left, rc.top});
  // The window is created only when there is none; an existing one is just moved to the button's
  // current place.
  if (!GetHWND() && !Create(parent, L"", WS_POPUP, WS_EX_TOOLWINDOW, RECT{topLeft.x, topLeft.y,
                                                                         topLeft.x + rc.Width(), topLeft.y + rc.Height()}))
    return;
  MoveWindow(static_cast<int>(topLeft.x), static_cast<int>(topLeft.y), static_cast<int>(rc.Width()),
             static_cast<int>(rc.Height()));
  ShowWindow(true);
  Refresh();
}

CControlUI* CUploadFileDlg::CreateControl(const std::wstring& className) {
  return className == L"UploadFileList" ? new CUploadFileList : nullptr;
}

void CUploadFileDlg::InitWindow() {
  CPaintManagerUI& pm = GetPaintManagerUI();
  m_list = dynamic_cast<CUploadFileList*>(pm.FindControl(L"fileLayout"));
  if (auto* upload = pm.FindControl(L"btnUpload")) {
    upload->SetEnabled(false);
    if (!m_buttonText.empty())
      upload->SetText(m_buttonText);
  }
  // Opening from disk is offered only for course documents, and only in a local class.
  if (auto* local = pm.FindControl(L"btnLocalOpen"))
    local->SetVisible(!m_attachments && IsLocalClass());
  for (const wchar_t* hidden : {L"stateLayout", L"btnSwitchWhiteBoard"})
    if (auto* control = pm.FindControl(hidden))
      control->SetVisible(false);
  if (!m_list)
    return;
  m_list->SetOnPick([this](int number) { OnPick(number); });
  m_list->SetWhiteboardEntry(!m_attachments);
  // Catches up on files added before the window existed; FindEntry keeps a number from being
  // listed twice.
  for (const auto& [number, name] : m_files)
    if (!m_list->FindEntry(number))
      m_list->AddEntry(number, name);
}

// Shows or hides local documents according to the current class mode. ShowPopup calls it each time
// because the mode may have changed since the last showing. Entries that are not local documents
// keep their visibility.
void CUploadFileDlg::Refresh() {
  if (!m_list)
    return;
  bool localClass = IsLocalClass();
  for (int i = 0; i < m_list->GetCount(); ++i) {
    CControlUI* entry = m_list->GetItemAt(i);
    int number = static_cast<int>(entry->GetTag());
    if (m_attachments || number == CUploadFileList::kWhiteboard)
      continue;
    char key[16];
    // Local documents are looked up by a four-digit key: number 7 becomes "0007".
    std::snprintf(key, sizeof key, "%04d", number % 10000);
    if (CData::Instance().IsLocalDoc(key))
      entry->SetVisible(localClass);
  }
}

void CUploadFileDlg::AddFile(int number, const std::wstring& name) {
  m_files[number] = name;
  // Without a window the map alone is updated, and InitWindow lists the file later.
  if (m_list && !m_list->FindEntry(number))
    m_list->AddEntry(number, name);
}

void CUploadFileDlg::RemoveFile(int number) {
  m_files.erase(number);
  if (m_list)
    m_list->RemoveEntry(number);
}

void CUploadFileDlg::ClearFiles() {
  m_files.clear();
  if (m_list)
    m_list->RemoveAll();
  // The whiteboard is an entry like the documents, so it must be put back after clearing.
  if (!m_attachments)
    AddFile(CUploadFileList::kWhiteboard, L"白板");
}

void CUploadFileDlg::OnPick(int number) {
  auto file = m_files.find(number);
  if (file == m_files.end())
    return;
  if (!m_attachments && m_openDocument) {
    // A course document (or the whiteboard) goes onto the board for the student to browse.
    m_openDocument(number);
    if (GetHWND())
      Close();
    return;
  }
  CData& data = CData::Instance();
  // The result is only reported further down, once the number is known to be an attachment; for
  // other entries no message appears.
  bool opened = data.OpenAttachment(number);
  // Only an attachment goes to the browser; a document entry has nothing to download.
  bool attachment = std::any_of(data.GetAttachments().begin(), data.GetAttachments().end(),
                                [number](const AttachmentRecord& a) { return a.id == number; });
  if (!m_box || !attachment)
    return;
  if (opened)
    m_box(L"正在下载\"" + file->second + L"\"，请在浏览器中查看下载的文件。");
  else
    m_box(kNoDesktopOpener);
}

void CUploadFileDlg::OnClick(TNotifyUI& msg) {
  if (msg.pSender && msg.pSender->GetName() == L"btnLocalOpen")
    ChooseLocalFile();
}

void CUploadFileDlg::ChooseLocalFile() {
  std::wstring path;
  // The file dialog takes activation away from the popup. Without this flag HandleMessage would
  // close the popup underneath it.
  m_inDialog = true;
  bool chosen = CFileDialog::OpenFile(GetHWND(), L"选择文件", L"文档格式",
                                      {L"*.ppt", L"*.pptx", L"*.doc", L"*.docx", L"*.pdf", L"*.xls", L"*.xlsx",
                                       L"*.odt", L"*.odp", L"*.png", L"*.jpg", L"*.gif", L"*.bmp"},
                                      path);
  m_inDialog = false;
  if (chosen)
    OpenLocalFile(path);
}

bool CUploadFileDlg::OpenLocalFile(const std::wstring& path) {
  DocRecord record;
  if (!CData::Instance().AddLocalDocFile(WideToUtf8(path), record)) {
    // On failure the popup stays open, so the user can choose another file.
    if (m_box)
      m_box(L"本地打开文档失败，文档被占用或无效!");
    return false;
  }
  // The reverse of the key in Refresh: "0012" becomes 12.
  int number = std::atoi(record.number.c_str());
  AddFile(number, Utf8ToWide(record.name));
  auto payload = std::make_unique<MsgPayload>();
  payload->i0 = number;
  // A plain pointer that passes no ownership: this object must still exist when the parent handles
  // the message.
  payload->p = this;
  PostMessage(m_parent, WM_MAIN_COMMAND, kLocalDocument, std::move(payload));
  if (GetHWND())
    Close();
  return true;
}

LRESULT CUploadFileDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  // The popup has no windows of its own besides the file dialog, during which it stays.
  if (uMsg == WM_ACTIVATE && wParam == WA_INACTIVE && !m_inDialog)
    PostMessage(GetHWND(), WM_CLOSE, 0, 0);
  return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

// The list went away with the window. Clearing the pointer makes AddFile, RemoveFile and Refresh
// leave it alone until InitWindow finds a new one.
void CUploadFileDlg::OnFinalMessage(HWND) { m_list = nullptr; }
