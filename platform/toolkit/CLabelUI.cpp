/*
 * Shows plain or marked-up text through one CMarkupText object, created on first use. Setters that
 * change the text, its kind or its style bring that object up to date if it exists; font and width
 * are passed in anew at each layout. Measuring, painting and link hit tests all run the same
 * layout, so they agree on line breaks and positions. Mouse events keep track of the hovered and
 * the pressed link, and a press and release on the same link sends a "link" notification.
 */
#include "CLabelUI.h"

#include "CMarkupText.h"
#include "CPaintManagerUI.h"
#include "CRenderContext.h"
#include "CWindowWnd.h"
#include "detail/PaintManagerImpl.h"

// Constructor and destructor are defined here because the unique_ptr member needs the full
// CMarkupText type, which the header only declares.
CLabelUI::CLabelUI() = default;
CLabelUI::~CLabelUI() = default;

void CLabelUI::SetText(const std::wstring& text) {
  if (text == m_sText)
    return;
  CControlUI::SetText(text);
  if (m_markup)
    SyncMarkup();
  // The indices refer to links of the old text and may not exist in the new one.
  m_iHoverLink = m_iPressedLink = -1;
  // Without a fixed height the text decides the height.
  if (m_cxyFixed.cy == 0)
    NeedParentUpdate();
}

void CLabelUI::SetTextColor(DWORD argb) {
  m_dwTextColor = argb;
  Invalidate();
}

void CLabelUI::SetDisabledTextColor(DWORD argb) {
  m_dwDisabledTextColor = argb;
  Invalidate();
}

void CLabelUI::SetFont(int index) {
  m_iFont = index;
  NeedParentUpdate();
}

void CLabelUI::SetTextStyle(unsigned style) {
  m_uTextStyle = style;
  if (m_markup)
    SyncMarkup();
  NeedParentUpdate();
}

void CLabelUI::SetTextPadding(const RECT& padding) {
  m_rcTextPadding = padding;
  NeedParentUpdate();
}

void CLabelUI::SetShowHtml(bool show) {
  m_bShowHtml = show;
  if (m_markup)
    SyncMarkup();
  NeedParentUpdate();
}

void CLabelUI::SetMultiLine(bool multiLine) {
  // Word break and single line exclude each other, so setting one clears the other; IsMultiLine
  // reads only the word break bit.
  if (multiLine)
    m_uTextStyle = (m_uTextStyle & ~DT_SINGLELINE) | DT_WORDBREAK;
  else
    m_uTextStyle = (m_uTextStyle & ~DT_WORDBREAK) | DT_SINGLELINE;
  if (m_markup)
    SyncMarkup();
  NeedParentUpdate();
}

void CLabelUI::SetLinkColors(DWORD link, DWORD hover) {
  m_dwLinkColor = link;
  m_dwLinkHoverColor = hover;
  Invalidate();
}

std::wstring CLabelUI::GetLinkContent(int index) const {
  // Also covers -1, the value for "no link", and a label whose markup has not been created yet.
  if (!m_markup || index < 0 || index >= static_cast<int>(m_markup->GetLinks().size()))
    return L"";
  return m_markup->GetLinks()[index];
}

CMarkupText& CLabelUI::Markup() {
  if (!m_markup) {
    m_markup = std::make_unique<CMarkupText>();
    // Setters skip the sync while there is no markup object, so a new one has to pick up the
    // current text and style here.
    SyncMarkup();
  }
  return *m_markup;
}

void CLabelUI::SyncMarkup() {
  // Plain text goes through the same layout as markup, so measuring and drawing agree.
  if (m_bShowHtml)
    m_markup->SetText(m_sText);
  else
    m_markup->SetPlainText(m_sText);
  m_markup->SetEndEllipsis((m_uTextStyle & DT_END_ELLIPSIS) != 0);
}

SIZE CLabelUI::MeasureText(long width) {
  if (!m_pManager)
    return SIZE{};
  // The text gets the width without its padding, and the padding is added back to the result: at
  // width 200 with 10 on each side the layout runs at 180.
  long inner = width - m_rcTextPadding.left - m_rcTextPadding.right;
  SIZE size = Markup().Layout(m_pManager, static_cast<int>(inner), m_iFont, IsMultiLine());
  // Text that lays out to no height, such as an empty one, still takes one line of the font, so
  // the label does not collapse.
  if (size.cy == 0)
    size.cy = m_pManager->GetImpl().Font(*m_pManager, m_iFont, 0).metrics.height();
  return SIZE{size.cx + m_rcTextPadding.left + m_rcTextPadding.right,
              size.cy + m_rcTextPadding.top + m_rcTextPadding.bottom};
}

SIZE CLabelUI::EstimateSize(SIZE available) {
  if (m_cxyFixed.cy > 0 || !m_pManager)
    return m_cxyFixed;
  // Measured at the width a layout gives it, so painting reuses the same line breaks.
  long width = m_cxyFixed.cx > 0 ? m_cxyFixed.cx : available.cx - m_rcPadding.left - m_rcPadding.right;
  // Only the height is measured. The width stays the fixed one, and 0 there tells a linear layout
  // to stretch the label.
  return SIZE{m_cxyFixed.cx, MeasureText(width).cy};
}

void CLabelUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
  using namespace uiattr;
  if (name == L"textcolor") {
    m_dwTextColor = ToColor(value);
  } else if (name == L"disabledtextcolor") {
    m_dwDisabledTextColor = ToColor(value);
  } else if (name == L"font") {
    m_iFont = static_cast<int>(ToInt(value, -1));
  } else if (name == L"align") {
    // Left is the absence of both bits, so "left" needs no branch. Clearing them first lets a
    // later value replace an earlier one.
    m_uTextStyle &= ~(DT_CENTER | DT_RIGHT);
    if (value.find(L"center") != std::wstring::npos)
      m_uTextStyle |= DT_CENTER;
    else if (value.find(L"right") != std::wstring::npos)
      m_uTextStyle |= DT_RIGHT;
  } else if (name == L"valign") {
    // Top is the absence of both bits, in the same way.
    m_uTextStyle &= ~(DT_VCENTER | DT_BOTTOM);
    if (value.find(L"center") != std::wstring::npos || value.find(L"vcenter") != std::wstring::npos)
      m_uTextStyle |= DT_VCENTER;
    else if (value.find(L"bottom") != std::wstring::npos)
      m_uTextStyle |= DT_BOTTOM;
  } else if (name == L"textpadding") {
    m_rcTextPadding = ToRect(value);
  } else if (name == L"showhtml") {
    // Goes through the setter, as multiline and endellipsis do, because an existing markup object
    // has to be synced; the colours and the font are read afresh when used.
    SetShowHtml(ToBool(value));
  } else if (name == L"multiline") {
    SetMultiLine(ToBool(value));
  } else if (name == L"endellipsis") {
    SetTextStyle(ToBool(value) ? (m_uTextStyle | DT_END_ELLIPSIS) : (m_uTextStyle & ~DT_END_ELLIPSIS));
  } else if (name == L"linkcolor") {
    m_dwLinkColor = ToColor(value);
  } else if (name == L"linkhovercolor") {
    m_dwLinkHoverColor = ToColor(value);
  } else {
    CControlUI::SetAttribute(name, value);
  }
}

RECT CLabelUI::TextBox() const {
  return RECT{m_rcItem.left + m_rcTextPadding.left, m_rcItem.top + m_rcTextPadding.top,
              m_rcItem.right - m_rcTextPadding.right, m_rcItem.bottom - m_rcTextPadding.bottom};
}

POINT CLabelUI::LayoutMarkup() {
  RECT box = TextBox();
  SIZE size = Markup().Layout(m_pManager, static_cast<int>(box.right - box.left), m_iFont, IsMultiLine());
  return CRenderContext::AlignIn(box, size, m_uTextStyle);
}

int CLabelUI::LinkAt(POINT pt) {
  if (!m_bShowHtml || !m_pManager || Markup().GetLinks().empty())
    return -1;
  // Laid out before the test so that link positions match the current box. The point is made
  // relative to the text's corner: a click at 120,45 with the origin at 100,40 is tested as 20,5.
  POINT origin = LayoutMarkup();
  return m_markup->HitTestLink(POINT{pt.x - origin.x, pt.y - origin.y});
}

void CLabelUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_MOUSELEAVE: {
      // Leaving the control counts as being over no link, which removes the hover colour.
      int link = event.Type == UIEVENT_MOUSEMOVE ? LinkAt(event.ptMouse) : -1;
      if (link != m_iHoverLink) {
        m_iHoverLink = link;
        Invalidate();
      }
      return;
    }
    case UIEVENT_SETCURSOR:
      // Relies on the link found by the last mouse move; no hit test is made here.
      if (m_iHoverLink >= 0 && m_pManager)
        m_pManager->SetCursor(static_cast<int>(CWindowWnd::Cursor::Hand));
      return;
    case UIEVENT_BUTTONDOWN:
      m_iPressedLink = LinkAt(event.ptMouse);
      // A press on a link stops here and does not reach the base class.
      if (m_iPressedLink >= 0)
        return;
      break;
    case UIEVENT_BUTTONUP: {
      int pressed = m_iPressedLink;
      // Cleared before the notification goes out, so a handler finds no press pending, and a
      // release elsewhere cancels the click.
      m_iPressedLink = -1;
      if (pressed >= 0 && pressed == LinkAt(event.ptMouse)) {
        TNotifyUI msg;
        msg.sType = L"link";
        msg.pSender = this;
        msg.wParam = static_cast<WPARAM>(pressed);
        msg.sText = GetLinkContent(pressed);
        if (m_pManager)
          m_pManager->SendNotify(msg);
        return;
      }
      break;
    }
    default:
      break;
  }
  CControlUI::DoEvent(event);
}

DWORD CLabelUI::CurrentTextColor() const {
  // A colour of 0 means "not set": a disabled label without its own colour falls back to the
  // normal one, and that to opaque black.
  if (!IsEnabled() && m_dwDisabledTextColor)
    return m_dwDisabledTextColor;
  return m_dwTextColor ? m_dwTextColor : 0xFF000000;
}

void CLabelUI::PaintText(CRenderContext& rc) {
  if (m_sText.empty())
    return;
  RECT box = TextBox();
  // Besides the position, this call makes sure the markup object exists, which the direct use of
  // `m_markup` below depends on.
  POINT origin = LayoutMarkup();
  // The label's own link colour wins, then the manager's default, then a fixed blue when there is
  // no manager.
  DWORD link = m_dwLinkColor ? m_dwLinkColor : (m_pManager ? m_pManager->GetDefaultLinkColor() : 0xFF0000FF);
  DWORD hover = m_dwLinkHoverColor ? m_dwLinkHoverColor : (m_pManager ? m_pManager->GetDefaultLinkHoverColor() : link);
  rc.PushClip(box);
  m_markup->Paint(rc, origin, CurrentTextColor(), link, hover, m_iHoverLink);
  rc.PopClip();
}
