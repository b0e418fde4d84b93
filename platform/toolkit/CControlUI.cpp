#include "CControlUI.h"

#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "UILog.h"

namespace {

bool Intersects(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

CControlUI::CControlUI() = default;

CControlUI::~CControlUI() {
  if (m_pManager)
    m_pManager->ReapObjects(this);
}

void CControlUI::SetName(const std::wstring& name) {
  if (m_pManager)
    m_pManager->RenameControl(this, m_sName, name);
  m_sName = name;
}

void CControlUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init) {
  m_pManager = manager;
  m_pParent = parent;
  if (manager && init)
    manager->InitControl(this);
}

void CControlUI::SetText(const std::wstring& text) {
  if (m_sText == text)
    return;
  m_sText = text;
  Invalidate();
  if (m_pManager)
    m_pManager->AccessibleNotify(this, CPaintManagerUI::AccessibleChange::Name);
}

void CControlUI::SetBkColor(DWORD argb) {
  m_dwBkColor = argb;
  Invalidate();
}

void CControlUI::SetBkImage(const std::wstring& spec) {
  // Timers set the same picture again and again; only a change repaints.
  if (spec == m_sBkImage)
    return;
  m_sBkImage = spec;
  m_bkImage = uiattr::ToImageSpec(spec);
  Invalidate();
}

void CControlUI::SetBorderColor(DWORD argb) {
  m_dwBorderColor = argb;
  Invalidate();
}

void CControlUI::SetBorderSize(int size) {
  m_nBorderSize = size;
  Invalidate();
}

void CControlUI::SetPos(RECT rc, bool needInvalidate) {
  if (rc.right < rc.left)
    rc.right = rc.left;
  if (rc.bottom < rc.top)
    rc.bottom = rc.top;
  bool resized = rc.Width() != m_rcItem.Width() || rc.Height() != m_rcItem.Height();
  if (needInvalidate)
    Invalidate();
  m_rcItem = rc;
  m_bUpdateNeeded = false;
  if (needInvalidate)
    Invalidate();
  if (resized)
    OnSize(*this);
}

void CControlUI::SetPadding(const RECT& padding) {
  m_rcPadding = padding;
  NeedParentUpdate();
}

void CControlUI::SetFloat(bool floating) {
  m_bFloat = floating;
  NeedParentUpdate();
}

void CControlUI::SetFloatPos(const RECT& pos) {
  // Placing a float from a layout handler repeats the same position every pass.
  if (pos == m_rcXY && m_cxyFixed == SIZE{pos.right - pos.left, pos.bottom - pos.top})
    return;
  m_rcXY = pos;
  m_cxyFixed = SIZE{pos.right - pos.left, pos.bottom - pos.top};
  NeedParentUpdate();
}

void CControlUI::SetFixedWidth(long cx) {
  if (cx < 0 || cx == m_cxyFixed.cx)
    return;
  m_cxyFixed.cx = cx;
  NeedParentUpdate();
}

void CControlUI::SetFixedHeight(long cy) {
  if (cy < 0 || cy == m_cxyFixed.cy)
    return;
  m_cxyFixed.cy = cy;
  NeedParentUpdate();
}

void CControlUI::SetMinWidth(long cx) {
  m_cxyMin.cx = cx < 0 ? 0 : cx;
  NeedParentUpdate();
}

void CControlUI::SetMaxWidth(long cx) {
  m_cxyMax.cx = cx < 0 ? 0 : cx;
  NeedParentUpdate();
}

void CControlUI::SetMinHeight(long cy) {
  m_cxyMin.cy = cy < 0 ? 0 : cy;
  NeedParentUpdate();
}

void CControlUI::SetMaxHeight(long cy) {
  m_cxyMax.cy = cy < 0 ? 0 : cy;
  NeedParentUpdate();
}

SIZE CControlUI::EstimateSize(SIZE /*available*/) { return m_cxyFixed; }

void CControlUI::SetVisible(bool visible) {
  if (m_bVisible == visible)
    return;
  bool wasVisible = IsVisible();
  m_bVisible = visible;
  if (m_bFocused && !visible)
    m_bFocused = false;
  if (wasVisible != IsVisible())
    NeedParentUpdate();
  if (wasVisible != IsVisible() && m_pManager)
    m_pManager->AccessibleNotify(this, CPaintManagerUI::AccessibleChange::State);
}

void CControlUI::SetInternVisible(bool visible) {
  m_bInternVisible = visible;
  if (!visible && m_pManager && m_pManager->GetFocus() == this)
    m_pManager->SetFocus(nullptr);
}

void CControlUI::SetEnabled(bool enabled) {
  if (m_bEnabled == enabled)
    return;
  m_bEnabled = enabled;
  Invalidate();
  if (m_pManager)
    m_pManager->AccessibleNotify(this, CPaintManagerUI::AccessibleChange::State);
}

void CControlUI::SetFocus() {
  if (m_pManager)
    m_pManager->SetFocus(this);
}

void CControlUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"name") {
    SetName(value);
  } else if (name == L"pos") {
    RECT rc = ToRect(value);
    m_rcXY = rc;
    m_cxyFixed = SIZE{rc.right - rc.left, rc.bottom - rc.top};
  } else if (name == L"float") {
    m_bFloat = ToBool(value);
  } else if (name == L"padding") {
    m_rcPadding = ToRect(value);
  } else if (name == L"width") {
    m_cxyFixed.cx = ToInt(value);
  } else if (name == L"height") {
    m_cxyFixed.cy = ToInt(value);
  } else if (name == L"minwidth") {
    m_cxyMin.cx = ToInt(value);
  } else if (name == L"minheight") {
    m_cxyMin.cy = ToInt(value);
  } else if (name == L"maxwidth") {
    m_cxyMax.cx = ToInt(value);
  } else if (name == L"maxheight") {
    m_cxyMax.cy = ToInt(value);
  } else if (name == L"bkcolor") {
    m_dwBkColor = ToColor(value);
  } else if (name == L"bordercolor") {
    m_dwBorderColor = ToColor(value);
  } else if (name == L"bordersize") {
    m_nBorderSize = static_cast<int>(ToInt(value));
  } else if (name == L"bkimage") {
    SetBkImage(value);
  } else if (name == L"text") {
    SetText(value);
  } else if (name == L"tooltip") {
    m_sToolTip = value;
  } else if (name == L"userdata") {
    m_sUserData = value;
  } else if (name == L"visible") {
    SetVisible(ToBool(value));
  } else if (name == L"enabled") {
    SetEnabled(ToBool(value));
  } else if (name == L"mouse") {
    m_bMouseEnabled = ToBool(value);
  } else if (name == L"keyboard") {
    m_bKeyboardEnabled = ToBool(value);
  } else if (name == L"accname") {
    m_sAccName = value;
  } else if (name == L"accrole") {
    m_sAccRole = value;
  }
}

void CControlUI::ApplyAttributeList(const std::wstring& list) {
  for (const auto& [name, value] : uiattr::SplitList(list))
    SetAttribute(name, value);
}

CControlUI* CControlUI::FindControlAt(POINT pt) {
  if (!IsVisible() || !m_bMouseEnabled)
    return nullptr;
  if (pt.x < m_rcItem.left || pt.x >= m_rcItem.right || pt.y < m_rcItem.top || pt.y >= m_rcItem.bottom)
    return nullptr;
  return this;
}

void CControlUI::ForEach(const std::function<void(CControlUI*)>& visit) { visit(this); }

void CControlUI::Invalidate() {
  if (m_pManager && IsVisible())
    m_pManager->Invalidate(m_rcItem);
}

void CControlUI::NeedUpdate() {
  // Ancestors are marked too, so a layout pass that finds an unchanged rectangle still
  // descends to the control that asked.
  for (CControlUI* c = this; c; c = c->m_pParent)
    c->m_bUpdateNeeded = true;
  Invalidate();
  if (m_pManager)
    m_pManager->NeedUpdate();
}

void CControlUI::NeedParentUpdate() {
  if (m_pParent) {
    m_pParent->NeedUpdate();
    m_pParent->Invalidate();
  } else {
    NeedUpdate();
  }
  if (m_pManager)
    m_pManager->NeedUpdate();
}

void CControlUI::Event(TEventUI& event) {
  if (!OnEvent(event))
    return;
  DoEvent(event);
}

void CControlUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_SETFOCUS:
      m_bFocused = true;
      Invalidate();
      return;
    case UIEVENT_KILLFOCUS:
      m_bFocused = false;
      Invalidate();
      return;
    case UIEVENT_TIMER:
      SendNotify(L"timer", event.wParam, event.lParam);
      return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_BUTTONUP:
    case UIEVENT_DBLCLICK:
    case UIEVENT_RBUTTONDOWN:
    case UIEVENT_CONTEXTMENU:
    case UIEVENT_SCROLLWHEEL:
      // Plain controls let their container act on clicks and wheels (list entries, scrolling).
      if (m_pParent)
        m_pParent->DoEvent(event);
      return;
    default:
      return;
  }
}

void CControlUI::Init() {
  if (m_bInited)
    return;
  m_bInited = true;
  DoInit();
  OnInit(*this);
}

void CControlUI::DoPaint(CRenderContext& rc, const RECT& rcPaint) {
  if (!Intersects(rcPaint, m_rcItem))
    return;
  PaintBkColor(rc);
  PaintBkImage(rc);
  PaintStatusImage(rc);
  PaintText(rc);
  PaintBorder(rc);
}

void CControlUI::PaintBkColor(CRenderContext& rc) {
  if (m_dwBkColor >> 24)
    rc.FillRect(m_rcItem, m_dwBkColor);
}

void CControlUI::PaintBkImage(CRenderContext& rc) {
  if (!m_bkImage.Empty())
    DrawImage(rc, m_bkImage);
}

void CControlUI::PaintStatusImage(CRenderContext&) {}

void CControlUI::PaintText(CRenderContext&) {}

void CControlUI::PaintBorder(CRenderContext& rc) {
  if (m_nBorderSize <= 0 || !(m_dwBorderColor >> 24))
    return;
  rc.SetPen(m_nBorderSize, m_dwBorderColor);
  rc.DrawRect(m_rcItem);
}

bool CControlUI::DrawImage(CRenderContext& rc, const TImageSpec& image) {
  RECT dest = m_rcItem;
  if (image.hasDest)
    dest = RECT{m_rcItem.left + image.dest.left, m_rcItem.top + image.dest.top, m_rcItem.left + image.dest.right,
                m_rcItem.top + image.dest.bottom};
  return rc.DrawImage(image.file, dest, image.hasSource ? &image.source : nullptr);
}

void CControlUI::SendNotify(const std::wstring& type, WPARAM wParam, LPARAM lParam) {
  if (m_pManager)
    m_pManager->SendNotify(this, type, wParam, lParam);
}
