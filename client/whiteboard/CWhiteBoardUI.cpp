#include "CWhiteBoardUI.h"

#include "AsyncWinHttp.h"
#include "CData.h"
#include "CDraw.h"
#include "CDrawFactory.h"
#include "CDrawPath.h"
#include "CDrawText.h"
#include "CLogFile.h"
#include "COfficePreviewHost.h"
#include "CRenderContext.h"
#include "CPaintManagerUI.h"
#include "CWaitLoading.h"
#include "DownFile.h"
#include "IsDecodablePicture.h"
#include "MsgPayload.h"
#include "TextConv.h"
#include "WinApi.h"
#include "WinMessages.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

constexpr wchar_t kBlankPage[] = L"WhiteBoard.png";
constexpr wchar_t kErrorPage[] = L"WhiteBoardError.png";
constexpr wchar_t kLaserPicture[] = L"laserpen.png";
constexpr long kLaserSize = 12;
constexpr wchar_t kFullScreenButton[] = L"btnFullScreen";
constexpr long kFullScreenButtonSize = 28;
constexpr long kFullScreenButtonMargin = 10;
constexpr int kLocalClassType = 6;
constexpr float kDocumentRatio = 4.0f / 3.0f;
constexpr int kScrollDeadBand = 11;
// The preview reaches 13 pixels into the margins and 2 beyond the parent's edges.
constexpr RECT kPreviewOffsets{13, -2, 13, -2};

std::string Extension(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string PageKey(long long number) {
  char key[24];
  std::snprintf(key, sizeof key, "%08lld", number);
  return key;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace

CWhiteBoardUI::CWhiteBoardUI() : m_imageRect{0, 0, 1, 1} {}

CWhiteBoardUI::~CWhiteBoardUI() {
  if (m_pManager)
    m_pManager->RemoveMessageFilter(this);
}

CContainerUI* CWhiteBoardUI::Parent() const { return dynamic_cast<CContainerUI*>(m_pParent); }

void CWhiteBoardUI::DoInit() {
  CContainerUI* parent = Parent();
  if (!m_pManager || !parent)
    return;
  m_pManager->AddMessageFilter(this);
  parent->OnSize += [this](CControlUI&) {
    LayoutInParent();
    return true;
  };
  // Its size now, the picture on a worker: decoding it (some 15 ms) would hold up the
  // window's creation, or the paint that first shows the blank board.
  if (SIZE blank{}; m_pManager->GetImageSize(kBlankPage, blank))
    m_imageRect = RECT{0, 0, blank.cx, blank.cy};
  m_pManager->DecodeImageAhead(kBlankPage);
  // Text shapes write in a font of their own, which then opens with the skin's, ahead of the
  // first shape (any size opens the font's file).
  CDrawText::TextFont(*m_pManager, CDrawText::FontPixelSize(CDrawText::kDefaultSize, 1, 1));
}

void CWhiteBoardUI::EnsureOverlays() {
  // Not at initialisation: the toolkit is then walking the parent's children.
  CContainerUI* parent = Parent();
  if (m_loading || !parent)
    return;
  m_loading = new CWaitLoading;
  m_loading->SetFrames({L"WhiteBoardLoading0.png", L"WhiteBoardLoading1.png", L"WhiteBoardLoading2.png",
                        L"WhiteBoardLoading3.png"});
  m_loading->SetInterval(CWaitLoading::kDefaultInterval);
  m_loading->SetFloat(true);
  m_loading->SetVisible(false);
  parent->Add(m_loading);
  m_preview = new COfficePreviewHost;
  parent->Add(m_preview);
}

RECT CWhiteBoardUI::BoardRect(const RECT& p, SIZE picture, bool& fitMode) {
  long left = p.left + kMargin, right = p.right - kMargin;
  long availW = right - left, height = p.bottom - p.top;
  float pictureRatio = picture.cy > 0 ? static_cast<float>(picture.cx) / static_cast<float>(picture.cy) : 1.0f;
  float boxRatio = height > 0 ? static_cast<float>(availW) / static_cast<float>(height) : 1.0f;
  RECT b{left, p.top, right, p.bottom};
  if (!fitMode && pictureRatio <= kDocumentRatio) {
    if (boxRatio > kDocumentRatio) {
      long w = 16 + static_cast<long>(std::floor(height * kDocumentRatio));
      b.left = (right + left - w) / 2;
      b.right = b.left + w;
    } else {
      long h = static_cast<long>(availW / kDocumentRatio);
      b.top = (p.bottom + p.top - h) / 2;
      b.bottom = b.top + h;
    }
    return b;
  }
  fitMode = true;
  if (boxRatio > pictureRatio) {
    long w = static_cast<long>(height * pictureRatio);
    b.left = (right + left - w) / 2;
    b.right = b.left + w;
  } else {
    long h = static_cast<long>(availW / pictureRatio);
    b.top = (p.bottom + p.top - h) / 2;
    b.bottom = b.top + h;
  }
  return b;
}

void CWhiteBoardUI::LayoutInParent() {
  CContainerUI* parent = Parent();
  if (!parent)
    return;
  EnsureOverlays();
  RECT p = parent->GetPos();
  RECT b = BoardRect(p, SIZE{m_imageRect.right - m_imageRect.left, m_imageRect.bottom - m_imageRect.top}, m_fitMode);
  if (m_fitMode && GetFixedHeight() != 0)
    SetFixedHeight(0);
  // The parent lays the board out right after this, and a height set while it does so
  // would wait for the next layout: document mode takes its height here, beside the
  // parent's scroll bar when the page is taller than the parent.
  if (!m_fitMode) {
    CScrollBarUI* bar = parent->GetVerticalScrollBar();
    long width = b.right - b.left;
    if (bar && ProportionalHeight(width) > b.bottom - b.top)
      width -= bar->GetThickness();
    if (long height = ProportionalHeight(width); height != GetFixedHeight())
      SetFixedHeight(height);
  }
  parent->SetInset(RECT{b.left - p.left, b.top - p.top, p.right - b.right, p.bottom - b.bottom});
  if (m_loading) {
    m_loading->SetFloatPos(RECT{b.left - p.left, b.top - p.top, b.right - p.left, b.bottom - p.top});
    m_loading->SetFixedWidth(b.right - b.left);
    m_loading->SetFixedHeight(b.bottom - b.top);
  }
  if (m_preview) {
    long width = p.right - p.left, height = p.bottom - p.top;
    m_preview->SetFloatPos(RECT{kPreviewOffsets.left, kPreviewOffsets.top, width - kPreviewOffsets.right,
                                height - kPreviewOffsets.bottom});
    m_preview->SetFixedWidth(width - kPreviewOffsets.left - kPreviewOffsets.right);
    m_preview->SetFixedHeight(height - kPreviewOffsets.top - kPreviewOffsets.bottom);
  }
  Invalidate();
}

long CWhiteBoardUI::ProportionalHeight(long width) const {
  long pictureW = m_imageRect.right - m_imageRect.left, pictureH = m_imageRect.bottom - m_imageRect.top;
  if (pictureW <= 0 || pictureH <= 0)
    return 0;
  return static_cast<long>(width / (static_cast<float>(pictureW) / static_cast<float>(pictureH)));
}

void CWhiteBoardUI::SetPos(RECT rc, bool needInvalidate) {
  bool moved = rc.left != m_rcItem.left || rc.top != m_rcItem.top || rc.right != m_rcItem.right ||
               rc.bottom != m_rcItem.bottom;
  bool resized = rc.Width() != m_rcItem.Width() || rc.Height() != m_rcItem.Height();
  if (moved || IsUpdateNeeded())
    m_shapeLayer.Invalidate();
  CContainerUI::SetPos(rc, needInvalidate);
  PlaceLaser();
  PlaceFullScreenButton();
  if (resized)
    DecodeShownPicture(SIZE{rc.Width(), rc.Height()});
}

void CWhiteBoardUI::DoPaint(CRenderContext& rc, const RECT& rcPaint) {
  RECT clip{std::max(rcPaint.left, m_rcItem.left), std::max(rcPaint.top, m_rcItem.top),
            std::min(rcPaint.right, m_rcItem.right), std::min(rcPaint.bottom, m_rcItem.bottom)};
  if (clip.right <= clip.left || clip.bottom <= clip.top)
    return;
  rc.PushClip(clip);
  CControlUI::DoPaint(rc, clip);
  // Only the part inside the parent is ever seen; a long page scrolls there.
  RECT area = SeenRect();
  m_shapeLayer.Paint(rc, area, [this](CRenderContext& layer, const RECT& redrawn) {
    for (int i = 0; i < GetCount(); ++i)
      if (CControlUI* shape = GetItemAt(i); shape->IsVisible())
        shape->DoPaint(layer, redrawn);
  });
  rc.PopClip();
}

bool CWhiteBoardUI::IsShape(CControlUI* control) const { return control && !control->GetUserData().empty(); }

int CWhiteBoardUI::GetShapeCount() const {
  int count = 0;
  for (int i = 0; i < GetCount(); ++i)
    count += IsShape(GetItemAt(i));
  return count;
}

// A shape changes only the pixels it covered and covers: those are drawn again, the rest
// of the layer and the board's layout stay as they are.
void CWhiteBoardUI::RemoveShapes(const std::wstring* shapeId, const CControlUI* keep) {
  bool removed = false;
  for (int i = GetCount() - 1; i >= 0; --i) {
    CControlUI* control = GetItemAt(i);
    if (!IsShape(control) || control == keep || (shapeId && control->GetUserData() != *shapeId))
      continue;
    if (shapeId)
      Repaint(control);
    RemoveWithoutLayout(i);
    removed = true;
  }
  if (removed && !shapeId) {
    m_shapeLayer.Invalidate();
    Invalidate();
  }
}

CControlUI* CWhiteBoardUI::AddShape(const ShapeRecord& record, bool repaint) {
  CControlUI* control = CDrawFactory::CreateDraw(record, m_imageRect);
  if (!control)
    return nullptr;
  // A shape without an identifier still has to be told apart from the board's own children.
  std::wstring id = Utf8ToWide(record.shapeId);
  control->SetUserData(id.empty() ? L" " : id);
  AddWithoutLayout(control);
  // A board waiting for its layout (or for any room at all) places every shape then, and
  // draws them all anew.
  if (!IsUpdateNeeded() && m_rcItem.Width() > 0 && m_rcItem.Height() > 0) {
    const RECT& pad = control->GetPadding();
    RECT inner = InnerRect();
    control->SetPos(RECT{inner.left + pad.left, inner.top + pad.top, inner.right - pad.right, inner.bottom - pad.bottom},
                    false);
    if (repaint)
      Repaint(control);
  }
  return control;
}

// A stroke drawn in pieces repaints only its newest piece, not everything it crosses.
CControlUI* CWhiteBoardUI::ReplaceShape(const ShapeRecord& record, const std::wstring& id) {
  CDrawPath* before = nullptr;
  for (int i = GetCount() - 1; i >= 0 && !before; --i)
    if (GetItemAt(i)->GetUserData() == id)
      before = dynamic_cast<CDrawPath*>(GetItemAt(i));
  if (!before) {
    RemoveShapes(&id);
    return AddShape(record);
  }
  int index = GetItemIndex(before);
  RECT growth{};
  CControlUI* control = AddShape(record, false);
  auto* path = dynamic_cast<CDrawPath*>(control);
  bool grown = path && path->GetPos() == before->GetPos() && path->GrowthOver(*before, growth);
  if (!grown)
    Repaint(before);
  RemoveWithoutLayout(index);
  RemoveShapes(&id, control);
  if (grown)
    Repaint(growth);
  else if (control)
    Repaint(control);
  return control;
}

void CWhiteBoardUI::Repaint(CControlUI* shape) {
  const auto* draw = dynamic_cast<const CDraw*>(shape);
  Repaint(draw ? draw->PaintBounds() : shape->GetPos());
}

void CWhiteBoardUI::Repaint(const RECT& bounds) {
  m_shapeLayer.Invalidate(bounds);
  if (m_pManager)
    m_pManager->Invalidate(RECT{std::max(bounds.left, m_rcItem.left), std::max(bounds.top, m_rcItem.top),
                                std::min(bounds.right, m_rcItem.right), std::min(bounds.bottom, m_rcItem.bottom)});
}

void CWhiteBoardUI::OpenPage(const std::string& key, const std::string& source) {
  EnsureOverlays();
  if (OpenLocalPage(key, source))
    return;
  RemoveShapes();
  // The teacher points anew on every page.
  if (m_laser && key != m_pageKey)
    m_laser->SetVisible(false);
  m_pageKey = key;
  m_source = source;
  if (CContainerUI* parent = Parent(); parent && parent->GetVerticalScrollBar())
    parent->SetScrollPos(SIZE{parent->GetScrollPos().cx, 0});
  if (source.empty()) {
    ShowPage(key, "");
    return;
  }
  long long n = std::strtoll(key.c_str(), nullptr, 10), end = 0;
  // A number with no page after it in range is no page's key (a room's made-up line): nothing
  // is fetched for it.
  if (n <= std::numeric_limits<long long>::max() - 2)
    end = n + 2;
  else
    n = 0;
  std::string file;
  if (CData::Instance().GetPageFile(key, file, false)) {
    ShowPage(key, file);
    ++n;
  } else if (m_loading) {
    m_loading->Start();
  }
  for (long long m = n; m < end; ++m) {
    std::string k = PageKey(m);
    std::string url = CData::Instance().GetPageUrl(k, false);
    if (url.empty() || CData::Instance().GetPageFile(k, file, false))
      continue;
    Download(k, url, file);
  }
}

bool CWhiteBoardUI::OpenLocalPage(const std::string& key, const std::string& source) {
  std::string number = key.substr(0, 4);
  DocRecord doc = CData::Instance().GetDoc(number);
  if (doc.pageCount != DocRecord::kLocalDocPageCount || key.size() < 8) {
    if (m_preview && m_preview->IsOpen())
      m_preview->Close();
    return false;
  }
  // Every page of a document from the disk comes from its file (page 1's source); the page
  // count of its record only marks it as local.
  std::string file = CData::Instance().GetLocalPageFile(number + "0001");
  if (!m_preview || !m_pManager) {
    TheLog().Write(2, "CWhiteBoardUI::OpenLocalPage", "no preview for %s", source.c_str());
    return true;
  }
  if (!m_preview->IsOpen() || m_preview->GetPath() != file) {
    std::string folder = file.substr(0, file.rfind('/') + 1) + "preview";
    if (!m_preview->Open(m_pManager->GetPaintWindow(), file, Extension(file), folder)) {
      if (m_onLocalFailure)
        m_onLocalFailure();
      return true;
    }
  }
  m_preview->ShowPage(std::max(std::atoi(key.substr(4, 4).c_str()), 1) - 1);
  m_pageKey = key;
  m_source = file;
  return true;
}

void CWhiteBoardUI::Download(const std::string& key, const std::string& url, const std::string& file) {
  auto payload = std::make_unique<MsgPayload>();
  payload->s0 = key;
  payload->s1 = file;
  payload->s2 = url;
  HWND window = m_pManager ? m_pManager->GetPaintWindow() : nullptr;
  auto* task = new DownFileTask{window, WM_PAGE_DOWNLOADED, kPageDownloaded, std::move(payload)};
  auto* transfer = new AsyncWinHttp;
  transfer->SetCompletion(DownPageCallBack);
  transfer->SetContext(task);
  transfer->SetLimits(kPageLimits);
  transfer->SetBodyFile(file);
  transfer->OpenSession();
  transfer->SendRequest(Utf8ToWide(url));
}

bool CWhiteBoardUI::DownPageCallBack(AsyncWinHttp* transfer) {
  std::unique_ptr<DownFileTask> task(static_cast<DownFileTask*>(transfer->Context()));
  MsgPayload* payload = task->payload.get();
  if (transfer->Failed()) {
    TheLog().Write(3, "CWhiteBoardUI::DownPageCallBack", "AsyncWinHttp page url:%s Error: %s", payload->s2.c_str(),
                   WideToUtf8(transfer->ErrorText()).c_str());
    payload->s1.clear();
  } else if (int error = transfer->StoreError()) {
    KeepUnstoredPage(*payload, transfer->Body(), error);
  } else if (!IsDecodablePicture(payload->s1)) {
    // An error page or a broken picture must not stay in the cache as the page.
    TheLog().Write(3, "CWhiteBoardUI::DownPageCallBack", "page url:%s is not a picture", payload->s2.c_str());
    std::remove(payload->s1.c_str());
    payload->s1.clear();
  }
  PostMessage(task->window, task->message, task->wparam, std::move(task->payload));
  return true;
}

CControlUI* CWhiteBoardUI::FullScreenButton() {
  if (!m_fullScreenLooked && m_pManager) {
    m_fullScreenLooked = true;
    m_fullScreen = m_pManager->FindControl(kFullScreenButton);
  }
  return m_fullScreen;
}

RECT CWhiteBoardUI::SeenRect() const {
  RECT area = m_rcItem;
  if (m_pParent) {
    const RECT& p = m_pParent->GetPos();
    area = RECT{std::max(area.left, p.left), std::max(area.top, p.top), std::min(area.right, p.right),
                std::min(area.bottom, p.bottom)};
  }
  return area;
}

void CWhiteBoardUI::PlaceFullScreenButton() {
  CControlUI* button = FullScreenButton();
  if (!button || !button->GetParent())
    return;
  // Over the bottom-right corner of the part of the board that is seen.
  RECT area = SeenRect();
  const RECT& p = button->GetParent()->GetPos();
  long size = button->GetFixedWidth() > 0 ? button->GetFixedWidth() : kFullScreenButtonSize;
  long right = area.right - kFullScreenButtonMargin - p.left, bottom = area.bottom - kFullScreenButtonMargin - p.top;
  button->SetFloatPos(RECT{right - size, bottom - size, right, bottom});
}

void CWhiteBoardUI::FollowPointer(POINT pt, bool inWindow) {
  CControlUI* button = FullScreenButton();
  if (!button)
    return;
  RECT area = SeenRect();
  bool over = inWindow && IsVisible() && pt.x >= area.left && pt.x < area.right && pt.y >= area.top && pt.y < area.bottom;
  // A class of type 6 never offers full screen.
  button->SetVisible(over && CData::Instance().GetLiveMode() != kLocalClassType);
}

// A page the data folder cannot take is still shown, from memory (s3, with the error
// number in i0); only a page that is no picture fails.
void CWhiteBoardUI::KeepUnstoredPage(MsgPayload& payload, const std::string* body, int error) {
  TheLog().Write(3, "CWhiteBoardUI::DownPageCallBack", "page url:%s cannot be stored as %s: %s", payload.s2.c_str(),
                 payload.s1.c_str(), std::strerror(error));
  if (!body || !IsDecodablePictureBytes(*body)) {
    TheLog().Write(3, "CWhiteBoardUI::DownPageCallBack", "page url:%s is not a picture", payload.s2.c_str());
    payload.s1.clear();
    return;
  }
  payload.s3 = *body;
  payload.i0 = error;
}

void CWhiteBoardUI::TellStoreFailure(const std::string& file, int error) {
  if (m_toldStoreFailure || !m_messageBox)
    return;
  m_toldStoreFailure = true;
  std::wstring folder = Utf8ToWide(FolderOf(file));
  m_messageBox(IsDiskFull(error) ? L"磁盘空间已满，课件页面无法保存到数据文件夹 " + folder + L"，页面只在本次显示。"
                                 : L"数据文件夹 " + folder + L" 无法写入，课件页面无法保存，页面只在本次显示。");
}

LRESULT CWhiteBoardUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  if (uMsg == WM_MOUSEMOVE || uMsg == WM_MOUSELEAVE) {
    FollowPointer(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, uMsg == WM_MOUSEMOVE);
    return 0;
  }
  if (uMsg != WM_PAGE_DOWNLOADED || (wParam != kPageDownloaded && wParam != kPreviewRendered))
    return 0;
  bHandled = true;
  const auto* payload = reinterpret_cast<const MsgPayload*>(lParam);
  if (!payload)
    return 0;
  if (wParam == kPageDownloaded) {
    OnPageDownloaded(*payload);
  } else if (m_preview) {
    int counted = m_preview->GetPageCount();
    COfficePreviewHost::Result result = m_preview->OnRendered(*payload);
    if (result == COfficePreviewHost::Result::Failed) {
      m_preview->Close();
      if (m_onLocalFailure)
        m_onLocalFailure();
    } else if (m_preview->GetPageCount() != counted && m_onLocalPages) {
      m_onLocalPages(m_preview->GetPageCount());
    }
  }
  return 0;
}

void CWhiteBoardUI::OnPageDownloaded(const MsgPayload& payload) {
  std::wstring file = Utf8ToWide(payload.s1);
  if (!file.empty() && m_pManager) {
    m_pManager->RemoveImage(file);
    if (!payload.s3.empty()) {
      m_pManager->AddImage(file, payload.s3);
      TellStoreFailure(payload.s1, payload.i0);
    }
  }
  if (payload.s0 != m_pageKey) {
    // The page after the current one, most likely shown next: decoded now, it turns at once.
    if (!file.empty() && m_pManager) {
      std::wstring older = m_prefetchedPicture;
      m_prefetchedPicture = file;
      ReleasePicture(older);
      m_pManager->LoadImageFitted(file, ShownSize());
    }
    return;
  }
  ShowPage(payload.s0, payload.s1.empty() ? WideToUtf8(kErrorPage) : payload.s1);
}

void CWhiteBoardUI::ReleasePicture(const std::wstring& picture) {
  if (picture.empty() || picture == m_shownPicture || picture == m_prefetchedPicture || picture == kBlankPage ||
      picture == kErrorPage || !m_pManager)
    return;
  m_pManager->RemoveImage(picture);
}

void CWhiteBoardUI::ShowPage(const std::string& key, const std::string& file) {
  CData& data = CData::Instance();
  bool pending = data.TakeShapeRequest(key);
  std::wstring picture = file.empty() ? std::wstring(kBlankPage) : Utf8ToWide(file);
  SetBkColor(0xFFF0F0F0);
  SetBkImage(picture);
  std::wstring previous = m_shownPicture;
  m_shownPicture = picture;
  if (m_prefetchedPicture == picture)
    m_prefetchedPicture.clear();
  ReleasePicture(previous);
  SIZE size{};
  if (!m_pManager || !m_pManager->GetImageSize(picture, size)) {
    PictureFailed(key, file);
    return;
  }
  m_imageRect = RECT{0, 0, size.cx, size.cy};
  SetFitModeFor(m_pageKey);
  LayoutInParent();
  NeedParentUpdate();
  DecodeShownPicture(ShownSize());
  if (m_loading)
    m_loading->Stop();
  if (pending)
    return;
  // A page shown again (a late download) gets its shapes once, not twice.
  RemoveShapes();
  NeedUpdate();  // the whole page is laid out and drawn once, not shape by shape
  for (const ShapeRecord& record : data.GetPageShapes(key))
    AddShape(record);
}

void CWhiteBoardUI::PictureFailed(const std::string& key, const std::string& file) {
  std::wstring picture = file.empty() ? std::wstring(kBlankPage) : Utf8ToWide(file);
  TheLog().Write(3, "CWhiteBoardUI::ShowPage", "loadimage failed:%s", WideToUtf8(picture).c_str());
  if (!RefetchDamagedPage(key, file) && picture != kErrorPage && picture != kBlankPage)
    ShowPage(key, WideToUtf8(kErrorPage));
}

bool CWhiteBoardUI::IsPageFile(const std::wstring& picture) {
  return !picture.empty() && picture != kBlankPage && picture != kErrorPage;
}

SIZE CWhiteBoardUI::ShownSize() const {
  const CContainerUI* parent = Parent();
  long width = m_rcItem.Width(), height = m_rcItem.Height();
  if (parent) {
    bool fit = m_fitMode;
    RECT b = BoardRect(parent->GetPos(),
                       SIZE{m_imageRect.right - m_imageRect.left, m_imageRect.bottom - m_imageRect.top}, fit);
    width = b.right - b.left;
    height = fit ? b.bottom - b.top : ProportionalHeight(width);
  }
  // Not laid out yet: the picture's own size.
  if (width <= 0 || height <= 0)
    return SIZE{m_imageRect.right - m_imageRect.left, m_imageRect.bottom - m_imageRect.top};
  return SIZE{width, height};
}

// Page pictures are decoded off the window's thread at the size they are shown at; the
// board shows its colour and the shapes until the picture is there.
void CWhiteBoardUI::DecodeShownPicture(SIZE shown) {
  if (!m_pManager || !IsPageFile(m_shownPicture))
    return;
  std::wstring picture = m_shownPicture;
  std::weak_ptr<bool> alive = m_alive;
  m_pManager->LoadImageFitted(picture, shown, [this, alive, picture](bool ok) {
    if (alive.expired() || picture != m_shownPicture)
      return;
    if (ok)
      Invalidate();
    else
      PictureFailed(m_pageKey, WideToUtf8(picture));
  });
}

// A cached page that no longer decodes (damaged or emptied on disk) is removed and fetched
// once more; only when that fails too does the student see the error picture.
bool CWhiteBoardUI::RefetchDamagedPage(const std::string& key, const std::string& file) {
  if (file.empty() || Utf8ToWide(file) == kErrorPage || !m_refetched.insert(key).second)
    return false;
  std::string url = CData::Instance().GetPageUrl(key, false);
  if (url.empty())
    return false;
  if (m_pManager)
    m_pManager->RemoveImage(Utf8ToWide(file));
  std::remove(file.c_str());
  TheLog().Write(2, "CWhiteBoardUI::ShowPage", "cached page %s does not decode, downloading it again", file.c_str());
  if (m_loading)
    m_loading->Start();
  Download(key, url, file);
  return true;
}

void CWhiteBoardUI::SetFitModeFor(const std::string& key) {
  std::string ext = Lower(Extension(CData::Instance().GetDoc(key.substr(0, 4)).name));
  bool wide = m_imageRect.right - m_imageRect.left > m_imageRect.bottom - m_imageRect.top;
  if (ext == "pdf")
    m_fitMode = wide;
  else
    m_fitMode = !(ext == "doc" || ext == "docx");
}

CControlUI* CWhiteBoardUI::ApplyShape(const ShapeRecord& record) {
  if (record.pageKey != m_pageKey)
    return nullptr;
  const std::string& op = record.operation;
  std::wstring id = Utf8ToWide(record.shapeId);
  if (op == "shapeAdd")
    return AddShape(record);
  if (op == "shapeRemove") {
    RemoveShapes(&id);
    return nullptr;
  }
  if (op == "shapePositionSizeRotationChange" || op == "shapePropertiesChange")
    return ReplaceShape(record, id);
  return nullptr;
}

void CWhiteBoardUI::ClearPage(const std::string& key) {
  if (key == m_pageKey)
    RemoveShapes();
}

void CWhiteBoardUI::ClearBoard() {
  m_fitMode = true;
  m_pageKey.clear();
  RemoveShapes();
  SetBkColor(0xFF1E1B24);
  SetBkImage(L"");
}

void CWhiteBoardUI::ShowLaser(float x, float y, bool visible) {
  CContainerUI* parent = Parent();
  if (!parent)
    return;
  if (!m_laser) {
    m_laser = new CControlUI;
    m_laser->SetBkImage(kLaserPicture);
    m_laser->SetFloat(true);
    m_laser->SetMouseEnabled(false);
    m_laser->SetFixedWidth(kLaserSize);
    m_laser->SetFixedHeight(kLaserSize);
    parent->Add(m_laser);
  }
  m_laserAt = {x, y};
  PlaceLaser();
  m_laser->SetVisible(visible);
  parent->NeedUpdate();
}

void CWhiteBoardUI::PlaceLaser() {
  CContainerUI* parent = Parent();
  if (!m_laser || !parent)
    return;
  // The teacher's position is a fraction of the board: it is placed again whenever the board moves.
  const RECT& board = GetPos();
  const RECT& p = parent->GetPos();
  long left = board.left + CDraw::Trunc(static_cast<double>(board.right - board.left) * m_laserAt.first);
  long top = board.top + CDraw::Trunc(static_cast<double>(board.bottom - board.top) * m_laserAt.second);
  m_laser->SetFloatPos(RECT{left - p.left, top - p.top, left - p.left + kLaserSize, top - p.top + kLaserSize});
}

void CWhiteBoardUI::ScrollToPercent(const std::string& key, int percent) {
  CContainerUI* parent = Parent();
  if (key != m_pageKey || !parent || !parent->GetVerticalScrollBar())
    return;
  long long target = static_cast<long long>(percent) * parent->GetScrollRange().cy / 100;
  if (std::llabs(m_lastScroll - target) < kScrollDeadBand)
    return;
  m_lastScroll = static_cast<int>(target);
  parent->SetScrollPos(SIZE{parent->GetScrollPos().cx, static_cast<long>(target)});
  parent->NeedUpdate();
}
