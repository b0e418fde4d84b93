/*
 * Shows a local document as a column of page pictures that are rendered on demand. Open asks for
 * page 1 only; its result tells the page count and shape, from which OnRendered builds the blank
 * pages. SetPos then sizes them, and DoPaint requests those that have come into view. Results come
 * back as posted messages, and the generation number tells whether they still belong to the open
 * document.
 */
#include "COfficePreviewHost.h"

#include "CDocPreview.h"
#include "CLogFile.h"
#include "CPaintManagerUI.h"
#include "CWhiteBoardUI.h"
#include "MsgPayload.h"
#include "TextConv.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <cstdio>
#include <filesystem>

namespace {

constexpr long kGap = 8;
constexpr long kScrollRoom = 16;

std::string PageFile(const std::string& folder, int index) {
  char name[48];
  // Index 0 at the render width of 1200 becomes /page0001_1200.png.
  std::snprintf(name, sizeof name, "/page%04d_%d.png", index + 1, COfficePreviewHost::kRenderWidth);
  return folder + name;
}

}  // namespace

COfficePreviewHost::COfficePreviewHost() {
  SetBkColor(0xFFF0F0F0);
  SetInset(RECT{kGap, kGap, kGap, kGap});
  SetChildPadding(kGap);
  EnableScrollBar(true, false);
  SetFloat(true);
  SetVisible(false);
}

bool COfficePreviewHost::Open(HWND window, const std::string& path, const std::string& ext,
                              const std::string& workFolder) {
  // Closing first means that a file that fails the check below leaves the host closed, not showing
  // the previous document.
  Close();
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return false;
  std::filesystem::create_directories(workFolder, error);
  m_window = window;
  m_path = path;
  m_ext = ext;
  m_folder = workFolder;
  Request(0);
  return true;
}

void COfficePreviewHost::ShowPage(int index) {
  // Only noted here: SetPos does the scrolling, since the page positions are known after layout.
  m_scrollTo = index;
  NeedUpdate();
}

void COfficePreviewHost::Close() {
  // Results still under way carry the old number, so OnRendered drops them.
  ++m_generation;
  m_scrollTo = -1;
  m_path.clear();
  m_requested.clear();
  RemoveAll();
  SetVisible(false);
}

void COfficePreviewHost::Request(int index) {
  // For the very first request the list is still empty; AddPages marks page 0 afterwards.
  if (index < static_cast<int>(m_requested.size()))
    m_requested[static_cast<size_t>(index)] = true;
  // The callback gets copies and does not capture `this`, because the host may have moved on to
  // another document by the time the page is done.
  HWND window = m_window;
  unsigned generation = m_generation;
  CDocPreview::RenderPageAsync(m_path, m_ext, index, kRenderWidth, PageFile(m_folder, index), m_folder,
                               [window, generation, index](const TDocPage& page) {
                                 auto payload = std::make_unique<MsgPayload>();
                                 payload->i0 = static_cast<int>(generation);
                                 payload->i1 = index;
                                 payload->i2 = page.pageCount;
                                 payload->i3 = page.width;
                                 payload->i4 = page.height;
                                 // An empty picture path is how OnRendered recognises a failure.
                                 payload->s0 = page.ok ? page.picture : std::string();
                                 payload->s1 = page.error;
                                 PostMessage(window, WM_PAGE_DOWNLOADED, CWhiteBoardUI::kPreviewRendered,
                                             std::move(payload));
                               });
}

COfficePreviewHost::Result COfficePreviewHost::OnRendered(const MsgPayload& payload) {
  if (static_cast<unsigned>(payload.i0) != m_generation || m_path.empty())
    return Result::Ignored;
  int index = payload.i1;
  if (payload.s0.empty()) {
    TheLog().Write(3, "COfficePreviewHost::OnRendered", "page %d of %s: %s", index + 1, m_path.c_str(),
                   payload.s1.c_str());
    // Without page 1 there is no page count, so nothing can be shown. A later page that fails just
    // stays blank, and its flag keeps it from being requested again.
    return index == 0 ? Result::Failed : Result::Ignored;
  }
  if (index == 0 && m_requested.empty()) {
    m_aspect = payload.i3 > 0 ? static_cast<float>(payload.i4) / static_cast<float>(payload.i3) : 1.0f;
    AddPages(payload.i2);
  }
  CControlUI* page = GetItemAt(index);
  if (!page)
    return Result::Ignored;
  std::wstring picture = Utf8ToWide(payload.s0);
  // File names depend on folder, index and width alone, so another document can reuse one. The
  // picture held under that name has to go before the new one is set.
  if (m_pManager)
    m_pManager->RemoveImage(picture);
  page->SetBkImage(picture);
  SetVisible(true);
  NeedUpdate();
  return Result::Shown;
}

void COfficePreviewHost::AddPages(int count) {
  // A reported count of 0 still gives one page, which the line below relies on.
  m_requested.assign(static_cast<size_t>(std::max(count, 1)), false);
  m_requested[0] = true;
  for (size_t i = 0; i < m_requested.size(); ++i) {
    auto* page = new CControlUI;
    page->SetBkColor(0xFFFFFFFF);
    page->SetMouseEnabled(false);
    Add(page);
  }
}

long COfficePreviewHost::PageHeight(long width) const { return static_cast<long>(width * m_aspect); }

void COfficePreviewHost::SetPos(RECT rc, bool needInvalidate) {
  // A host 1040 wide leaves 1040 - 16 - 16 = 1008 for the page; with a first page of 1200 by 1500
  // the aspect is 1.25 and every page is 1260 high.
  long width = rc.right - rc.left - kGap * 2 - kScrollRoom;
  long height = PageHeight(std::max(width, 1L));
  for (int i = 0; i < GetCount(); ++i)
    if (GetItemAt(i)->GetFixedHeight() != height)
      GetItemAt(i)->SetFixedHeight(height);
  CVerticalLayoutUI::SetPos(rc, needInvalidate);
  if (m_scrollTo >= 0 && m_scrollTo < GetCount()) {
    // Adding the scroll offset turns the on-screen position into one within the content: a page at
    // 500 in a host at 100, scrolled by 200, gives 592 with the gap left above it.
    long top = GetItemAt(m_scrollTo)->GetPos().top - m_rcItem.top + GetScrollPos().cy - kGap;
    // Cleared before scrolling, so a layout that follows does not scroll again.
    m_scrollTo = -1;
    SetScrollPos(SIZE{GetScrollPos().cx, top});
  }
}

void COfficePreviewHost::DoPaint(CRenderContext& rc, const RECT& rcPaint) {
  CVerticalLayoutUI::DoPaint(rc, rcPaint);
  // Pages are rendered once they come into view.
  for (size_t i = 0; i < m_requested.size(); ++i) {
    // This relies on one child per flag; AddPages and Close change both together.
    const RECT& pos = GetItemAt(static_cast<int>(i))->GetPos();
    bool inView = pos.bottom > m_rcItem.top && pos.top < m_rcItem.bottom;
    // Request sets the flag, so further repaints do not ask for the same page twice.
    if (!m_requested[i] && inView)
      Request(static_cast<int>(i));
  }
}
