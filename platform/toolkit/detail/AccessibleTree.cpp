/*
 * Derives from the live control tree what assistive technology sees. RoleOf is the gate: the walk
 * down to children, the walk up to the parent and the making of interfaces ask it, so a control
 * without a role is passed over in both directions. The tree itself is not stored but worked out
 * again at each call. What is kept is the id of an interface once registered, in the paint
 * manager's accessibleIds, where AccessibleForget finds it when the control goes.
 */
#include "detail/AccessibleTree.h"

#include "CButtonUI.h"
#include "CComboUI.h"
#include "CContainerUI.h"
#include "CEditUI.h"
#include "CListContainerElementUI.h"
#include "CListUI.h"
#include "CMarkupText.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CProgressUI.h"
#include "CRichEditUI.h"
#include "CScrollBarUI.h"
#include "CSliderUI.h"
#include "CWindowWnd.h"
#include "detail/CControlAccessible.h"
#include "detail/PaintManagerImpl.h"

#include <QWidget>

namespace accessible {

namespace {

// An unknown role word gives NoRole. RoleOf hands that on without looking at the class, so such a
// control is hidden and its children rise.
QAccessible::Role SkinRole(const std::wstring& role) {
  static const std::pair<const wchar_t*, QAccessible::Role> kRoles[] = {
      {L"tab", QAccessible::PageTab},     {L"picture", QAccessible::Graphic},
      {L"text", QAccessible::StaticText}, {L"button", QAccessible::Button},
      {L"group", QAccessible::Grouping}};
  for (const auto& [name, value] : kRoles)
    if (role == name)
      return value;
  return QAccessible::NoRole;
}

// An unexposed child is replaced, in its own place, by the exposed controls below it, so reading
// order holds: A, a nameless layout with B and C, then D comes out as A, B, C, D. The descent
// stops at an exposed child, whose children are its own to list.
void CollectChildren(const CControlUI* control, std::vector<CControlUI*>& out) {
  auto* container = dynamic_cast<const CContainerUI*>(control);
  if (!container)
    return;
  for (int i = 0; i < container->GetCount(); ++i) {
    CControlUI* child = container->GetItemAt(i);
    if (RoleOf(child) != QAccessible::NoRole)
      out.push_back(child);
    else
      CollectChildren(child, out);
  }
}

}  // namespace

// The skin's role goes before the class. Among the classes the first match wins, so a specific
// class has to stand before a more general one that it also matches, as the option before the
// button.
QAccessible::Role RoleOf(const CControlUI* control) {
  if (!control)
    return QAccessible::NoRole;
  // An alert names what its window is (the window's role), not a control of its own.
  if (!control->GetAccRole().empty())
    return control->GetAccRole() == L"alert" ? QAccessible::NoRole : SkinRole(control->GetAccRole());
  if (dynamic_cast<const CEditUI*>(control) || dynamic_cast<const CRichEditUI*>(control))
    return QAccessible::EditableText;
  if (dynamic_cast<const CSliderUI*>(control))
    return QAccessible::Slider;
  if (dynamic_cast<const CProgressUI*>(control))
    return QAccessible::ProgressBar;
  if (dynamic_cast<const CScrollBarUI*>(control))
    return QAccessible::ScrollBar;
  if (dynamic_cast<const CComboUI*>(control))
    return QAccessible::ComboBox;
  // Options that share a group are choices among each other, hence radio buttons; one without a
  // group stands alone as a check box.
  if (auto* option = dynamic_cast<const COptionUI*>(control))
    return option->GetGroup().empty() ? QAccessible::CheckBox : QAccessible::RadioButton;
  if (dynamic_cast<const CButtonUI*>(control))
    return QAccessible::Button;
  if (dynamic_cast<const CListUI*>(control))
    return QAccessible::List;
  if (dynamic_cast<const CListContainerElementUI*>(control))
    return QAccessible::ListItem;
  if (auto* label = dynamic_cast<const CLabelUI*>(control)) {
    // A label that only shows a picture is decoration unless something names it.
    bool decoration = label->GetText().empty() && !label->GetBkImage().empty();
    return decoration && label->GetToolTip().empty() && label->GetAccName().empty() ? QAccessible::NoRole
                                                                                    : QAccessible::StaticText;
  }
  // What is left is seen when the skin gives it a name or a tooltip; a bare layout or spacer is
  // not.
  bool named = !control->GetAccName().empty() || !control->GetToolTip().empty();
  if (dynamic_cast<const CContainerUI*>(control))
    return named ? QAccessible::Grouping : QAccessible::NoRole;
  return named ? QAccessible::Graphic : QAccessible::NoRole;
}

// The control must not be null.
std::wstring NameOf(const CControlUI* control) {
  auto* label = dynamic_cast<const CLabelUI*>(control);
  bool editable = dynamic_cast<const CEditUI*>(control) || dynamic_cast<const CRichEditUI*>(control);
  // An edit's text is its value, not its name.
  std::wstring text = editable ? L"" : control->GetText();
  // Tags go before the test for empty text, so a label left with nothing but tags takes its
  // tooltip instead.
  if (label && label->IsShowHtml())
    text = CMarkupText::PlainText(text);
  if (!text.empty())
    return text;
  if (!control->GetToolTip().empty())
    return control->GetToolTip();
  return control->GetAccName();
}

std::vector<CControlUI*> ChildrenOf(const CControlUI* control) {
  std::vector<CControlUI*> children;
  CollectChildren(control, children);
  if (auto* container = dynamic_cast<const CContainerUI*>(control)) {
    if (CScrollBarUI* bar = container->GetVerticalScrollBar())
      children.push_back(bar);
    if (CScrollBarUI* bar = container->GetHorizontalScrollBar())
      children.push_back(bar);
  }
  return children;
}

// Starts above the control and passes over the same controls as CollectChildren, so parent and
// child agree.
CControlUI* ParentOf(const CControlUI* control) {
  for (CControlUI* up = control->GetParent(); up; up = up->GetParent())
    if (RoleOf(up) != QAccessible::NoRole)
      return up;
  return nullptr;
}

QWidget* HostOf(const CPaintManagerUI* manager) {
  CWindowWnd* window = manager ? manager->GetWindow() : nullptr;
  return window ? static_cast<QWidget*>(window->GetNativeWidget()) : nullptr;
}

QAccessibleInterface* InterfaceOf(CControlUI* control) {
  // The role is asked at each call, so a control that has lost it gives null even while its id is
  // still in the map.
  if (!control || !control->GetManager() || RoleOf(control) == QAccessible::NoRole)
    return nullptr;
  auto& ids = control->GetManager()->GetImpl().accessibleIds;
  auto it = ids.find(control);
  if (it != ids.end())
    return QAccessible::accessibleInterface(it->second);
  // Qt owns the interface from here on. It holds a plain pointer to the control, so the entry has
  // to be removed no later than the control.
  QAccessible::Id id = QAccessible::registerAccessibleInterface(new CControlAccessible(control));
  ids.emplace(control, id);
  return QAccessible::accessibleInterface(id);
}

bool IsFocusable(const CControlUI* control) { return control->IsTabStop(); }

}  // namespace accessible
