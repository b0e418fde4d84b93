/*
 * Builds one entry per page, keeps one of them selected and fetches thumbnails only when they are
 * likely to be seen. Selection runs through SelectPage, which updates frame, page text, page key,
 * downloads and scroll position; clicks and the previous/next calls also post kShowPage. A queued
 * thumbnail goes from StartThumbs to Fetch, then to DownThumbCallBack on the downloader's thread,
 * and returns to the window's thread as a message that MessageHandler takes. Pages count from 1,
 * m_selected and list positions from 0.
 */
#include "CDocListCtrl.h"

#include "AsyncWinHttp.h"
#include "CData.h"
#include "CHorizontalLayoutUI.h"
#include "CLabelUI.h"
#include "CLogFile.h"
#include "CPaintManagerUI.h"
#include "CVerticalLayoutUI.h"
#include "IsDecodablePicture.h"
#include "MsgPayload.h"
#include "TextConv.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// Beyond this many waiting thumbnails only those near the current page start.
constexpr size_t kManyPending = 19;
// Pages on each side: around page 20 this covers 15 to 25.
constexpr int kNearPages = 5;

}  // namespace

CDocListCtrl::CDocListCtrl() { SetColumns(1); }

// DoInit registered this object with the manager as a filter; it must be taken out before the
// object is gone.
CDocListCtrl::~CDocListCtrl() {
  if (m_pManager)
    m_pManager->RemoveMessageFilter(this);
}

void CDocListCtrl::DoInit() {
  if (m_pManager)
    m_pManager->AddMessageFilter(this);
}

// Adds no entries: the caller lists the pages. The whiteboard flag decides which of the two page
// keys SelectPage writes.
void CDocListCtrl::SetDocument(const std::string& number, int pageCount) {
  m_number = number;
  m_whiteboard = number == CData::kWhiteboardDoc;
  m_pageCount = pageCount;
}

// The nesting is relied on elsewhere: RowOf takes the entry's first child as the row, and
// OnEntryClicked climbs a fixed number of parents for each tag.
CControlUI* CDocListCtrl::MakeEntry(int page, const std::wstring& thumbnail) {
  auto* entry = new CVerticalLayoutUI;
  // The heights add up: inset 3 + row 60 + separator 1 + inset 3 = 67, and the row less its insets
  // of 5 leaves 50 for the thumbnail. ScrollTo computes positions from this height.
  entry->SetFixedHeight(kEntryHeight);
  entry->SetInset(RECT{10, 3, 3, 3});
  entry->SetTag(kTagEntry);
  auto* row = new CHorizontalLayoutUI;
  row->SetFixedHeight(60);
  row->SetInset(RECT{5, 5, 5, 5});
  row->SetBorderSize(2);
  // Colour 0 is the unselected state; SelectPage changes the colour alone, so the layout does not
  // move.
  row->SetBorderColor(0);
  row->SetTag(kTagRow);
  auto* picture = new CControlUI;
  picture->SetFixedWidth(kThumbSide);
  picture->SetFixedHeight(kThumbSide);
  picture->SetBkColor(0xFFF0F0F0);
  picture->SetBkImage(thumbnail.empty() ? std::wstring(L"WhiteBoard.png") : thumbnail);
  // A downloaded thumbnail (a file of its own, named by its full path) is fitted also before
  // its download ends: a paint between the file's arrival and the message saying so must not
  // decode a whole page picture on the window's thread. Skin pictures (the blank page, a
  // document's icon) are shared with other controls and keep their size.
  if (std::filesystem::path(WideToUtf8(thumbnail)).is_absolute())
    FitThumb(thumbnail);
  picture->SetTag(kTagPicture);
  auto* label = new CLabelUI;
  label->SetFont(1);
  label->SetPadding(RECT{20, 0, 0, 0});
  label->SetTextColor(0xFF707F94);
  label->SetText(L"第" + std::to_wstring(page) + L"页");
  label->SetTag(kTagLabel);
  auto* separator = new CControlUI;
  separator->SetFixedHeight(1);
  separator->SetBkImage(L"sep_h.png");
  separator->SetTag(kTagSeparator);
  separator->SetMouseEnabled(false);
  row->Add(picture);
  row->Add(label);
  entry->Add(row);
  entry->Add(separator);
  // Every part that takes the mouse gets the handler, since the click may land on any of them. The
  // casts give the list one element type.
  for (CControlUI* part : {static_cast<CControlUI*>(entry), static_cast<CControlUI*>(row), picture,
                           static_cast<CControlUI*>(label)})
    part->OnEvent += [this](TEventUI& event) {
      if (event.Type == UIEVENT_BUTTONUP)
        OnEntryClicked(event.pSender);
      return true;
    };
  return entry;
}

// A thumbnail may be a whole page picture: it is decoded off the window's thread and kept
// at the size of its entry only.
void CDocListCtrl::FitThumb(const std::wstring& path) {
  if (m_pManager)
    m_pManager->LoadImageFitted(path, SIZE{kThumbSide, kThumbSide});
}

// The number only sets the label. Clicks and selection go by position, so pages must be added in
// order from 1.
void CDocListCtrl::AddPage(int page, const std::wstring& thumbnail) { Add(MakeEntry(page, thumbnail)); }

// Only queues; the download starts with a later SelectPage or scroll. The window is filled in by
// Fetch.
void CDocListCtrl::AddThumbRequest(int page, const std::string& url, const std::string& path) {
  m_pending.push_back(TThumbRequest{page, url, path, nullptr});
}

// Null when there is no such entry, as before the first selection, when m_selected is -1.
CControlUI* CDocListCtrl::RowOf(int index) const {
  auto* entry = dynamic_cast<CContainerUI*>(GetItemAt(index));
  return entry ? entry->GetItemAt(0) : nullptr;
}

// Does not tell the window; callers that want the page shown post that themselves. With an empty
// list, text and keys stay as they were.
void CDocListCtrl::SelectPage(int page) {
  NeedUpdate();
  if (GetCount() == 0)
    return;
  // The old frame must go while m_selected still names the old entry.
  if (CControlUI* row = RowOf(m_selected))
    row->SetBorderColor(0);
  m_selected = std::min(std::max(page - 1, 0), GetCount() - 1);
  if (CControlUI* row = RowOf(m_selected))
    row->SetBorderColor(kSelectedBorder);
  page = std::max(page, 1);
  m_pageState = std::to_wstring(page) + L"/" + std::to_wstring(m_pageCount);
  StartThumbs(page);
  char key[16];
  // Number "0002" and page 12 give "00020012". The remainder keeps the page part at four digits,
  // which GetDocumentPageKey relies on when it cuts off the number.
  std::snprintf(key, sizeof key, "%04d", page % 10000);
  (m_whiteboard ? m_whiteboardPageKey : m_documentPageKey) = m_number + key;
  ScrollTo(page);
}

// Moves only when the entry is not wholly visible, and then puts it at the top. Page 3 spans 134
// to 201: a view of 100 to 300 stays, one starting at 150 moves to 134.
void CDocListCtrl::ScrollTo(int page) {
  if (!GetVerticalScrollBar())
    return;
  long top = static_cast<long>(page) * kEntryHeight - kEntryHeight;
  long bottom = static_cast<long>(page) * kEntryHeight;
  long visibleTop = GetScrollPos().cy;
  RECT inner = InnerRect();
  long visibleBottom = visibleTop + (inner.bottom - inner.top);
  if (top >= visibleTop && bottom <= visibleBottom)
    return;
  SetScrollPos(SIZE{GetScrollPos().cx, top});
}

void CDocListCtrl::PreviousPage() {
  if (GetCount() == 0 || m_selected <= 0)
    return;
  // The position of the current entry is also the number of the page before it: index 3 is page 4,
  // so this asks for page 3.
  int page = m_selected;
  SelectPage(page);
  PostShowPage(page);
}

void CDocListCtrl::NextPage() {
  // Covers the empty list too: -1 >= -1.
  if (m_selected >= GetCount() - 1)
    return;
  int page = m_selected + 2;
  SelectPage(page);
  PostShowPage(page);
}

// Going from 3 to 5 appends pages 4 and 5 and selects 5.
void CDocListCtrl::SetWhiteboardPageCount(int count) {
  if (count == m_pageCount)
    return;
  for (int page = m_pageCount + 1; page <= count; ++page)
    AddPage(page, L"");
  // Must precede SelectPage, which puts the count into the page text.
  m_pageCount = count;
  SelectPage(count);
}

void CDocListCtrl::ExtendPages(int count) {
  for (int page = m_pageCount + 1; page <= count; ++page)
    AddPage(page, L"");
  m_pageCount = std::max(m_pageCount, count);
  // Selects the same page again to renew the text, say "2/3" to "2/5". With nothing selected yet,
  // this selects page 1.
  SelectPage(m_selected + 1);
}

// Drops waiting thumbnails, but downloads under way go on with their own copy of the request. The
// page keys are kept.
void CDocListCtrl::ClearList() {
  m_number.clear();
  m_selected = -1;
  m_pending.clear();
  RemoveAll();
}

std::string CDocListCtrl::GetCurrentPageKey() const { return m_whiteboard ? m_whiteboardPageKey : m_documentPageKey; }

// Forgets the key once CData no longer knows the document named by its first four characters.
std::string CDocListCtrl::GetDocumentPageKey() {
  if (CData::Instance().GetDoc(m_documentPageKey.substr(0, 4)).number.empty())
    m_documentPageKey.clear();
  return m_documentPageKey;
}

void CDocListCtrl::OnEntryClicked(CControlUI* part) {
  CControlUI* entry = nullptr;
  switch (part ? part->GetTag() : 0) {
    case kTagEntry: entry = part; break;
    case kTagRow:
    case kTagSeparator: entry = part->GetParent(); break;
    case kTagPicture:
    case kTagLabel: entry = part->GetParent() ? part->GetParent()->GetParent() : nullptr; break;
    default: return;
  }
  // A click on the entry already selected is ignored, so the page is not requested again.
  int index = GetItemIndex(entry);
  if (index < 0 || index == m_selected)
    return;
  SelectPage(index + 1);
  PostShowPage(index + 1);
}

void CDocListCtrl::PostShowPage(int page) {
  auto payload = std::make_unique<MsgPayload>();
  payload->i0 = page;
  if (m_pManager)
    PostMessage(m_pManager->GetPaintWindow(), WM_MAIN_COMMAND, kShowPage, std::move(payload));
}

// With pages 1 to 30 waiting and 12 current, 7 to 17 start and 19 stay queued. As 19 is not above
// the limit, the next call starts all the rest.
void CDocListCtrl::StartThumbs(int around) {
  std::vector<TThumbRequest> start;
  if (m_pending.size() > kManyPending) {
    int low = std::max(around - kNearPages, 0), high = std::min(around + kNearPages, GetCount());
    auto near = [&](const TThumbRequest& r) { return r.page >= low && r.page <= high; };
    std::copy_if(m_pending.begin(), m_pending.end(), std::back_inserter(start), near);
    // Uses the same test as the copy, so a started request leaves the queue and is not fetched
    // twice.
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), near), m_pending.end());
  } else {
    start.swap(m_pending);
  }
  for (const TThumbRequest& request : start)
    if (!request.url.empty())
      Fetch(request);
}

void CDocListCtrl::Fetch(const TThumbRequest& request) {
  // The request passed in is gone before the transfer ends, so the transfer gets a heap copy,
  // which DownThumbCallBack takes over.
  auto* context = new TThumbRequest(request);
  context->window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  auto* transfer = new AsyncWinHttp;
  transfer->SetCompletion(DownThumbCallBack);
  transfer->SetContext(context);
  transfer->SetLimits(kThumbLimits);
  transfer->SetBodyFile(request.path);
  transfer->OpenSession();
  transfer->SendRequest(Utf8ToWide(request.url));
}

// Uses the request alone and never the control, which may be gone by now. The message is posted
// after a failure as well.
bool CDocListCtrl::DownThumbCallBack(AsyncWinHttp* transfer) {
  std::unique_ptr<TThumbRequest> request(static_cast<TThumbRequest*>(transfer->Context()));
  if (transfer->Failed()) {
    TheLog().Write(3, "CDocListCtrl::DownThumbCallBack", "Download thumbnail %s Error: %d\n", request->url.c_str(), 1);
  } else if (int error = transfer->StoreError()) {
    TheLog().Write(3, "CDocListCtrl::DownThumbCallBack", "thumbnail %s cannot be stored: %s", request->path.c_str(),
                   std::strerror(error));
  } else if (!IsDecodablePicture(request->path)) {
    // A body that is no picture goes again, so a later pass can fetch it anew.
    std::remove(request->path.c_str());
  }
  // Read before the call, because the request is moved away among the same call's arguments.
  HWND window = request->window;
  PostMessage(window, WM_THUMB_DOWNLOADED, 0, std::move(request));
  return true;
}

LRESULT CDocListCtrl::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  if (uMsg != WM_THUMB_DOWNLOADED || wParam != 0)
    return 0;
  bHandled = true;
  const auto* request = reinterpret_cast<const TThumbRequest*>(lParam);
  if (request && m_pManager) {
    // The entry named this path before its file existed, so whatever the manager holds under it is
    // dropped before the new load.
    m_pManager->RemoveImage(Utf8ToWide(request->path));
    FitThumb(Utf8ToWide(request->path));
  }
  if (request)
    OnThumbFetched(request->page);
  return 0;
}

// The list may have changed during the download; without an entry at that position only a repaint
// follows.
void CDocListCtrl::OnThumbFetched(int page) {
  if (auto* entry = dynamic_cast<CContainerUI*>(GetItemAt(page - 1)))
    entry->NeedUpdate();
  Invalidate();
}

void CDocListCtrl::SetPos(RECT rc, bool needInvalidate) {
  CTileLayoutUI::SetPos(rc, needInvalidate);
  long scroll = GetScrollPos().cy;
  long range = GetScrollRange().cy;
  // Layout passes without scrolling start nothing, and a range of 0 would be divided by below.
  if (scroll == m_lastScroll || range <= 0)
    return;
  m_lastScroll = scroll;
  // Turns the scroll position into a page: 670 of 1340 with 30 entries gives 15.
  StartThumbs(static_cast<int>(static_cast<double>(scroll) / range * GetCount()));
}
