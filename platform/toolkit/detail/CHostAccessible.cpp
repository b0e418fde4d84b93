/*
 * Presents the controls drawn in a host window to assistive technology, as children placed ahead
 * of Qt's own. Nothing is cached: a query that needs the control tree reads it again through
 * Root() or Controls(). Counting, lookup by index and the reverse lookup must agree on one
 * numbering, with the controls first and Qt's children shifted up by their number.
 */
#include "detail/CHostAccessible.h"

#include "CControlUI.h"
#include "CPaintManagerUI.h"
#include "CWindowWnd.h"
#include "detail/AccessibleTree.h"
#include "detail/CControlAccessible.h"
#include "detail/CHostWidget.h"

#include <algorithm>

CHostAccessible::CHostAccessible(CHostWidget* host) : QAccessibleWidget(host, QAccessible::Window) {}

// A null result lets Qt go on to its other factories, so ordinary widgets keep their standard
// interfaces.
QAccessibleInterface* CHostAccessible::Factory(const QString&, QObject* object) {
  auto* host = dynamic_cast<CHostWidget*>(object);
  return host ? new CHostAccessible(host) : nullptr;
}

// Null once the widget is detached from its window or while that window has no paint manager, so
// callers must check.
CControlUI* CHostAccessible::Root() const {
  auto* host = static_cast<CHostWidget*>(widget());
  CWindowWnd* owner = host->Owner();
  return owner && owner->GetPaintManager() ? owner->GetPaintManager()->GetRoot() : nullptr;
}

std::vector<CControlUI*> CHostAccessible::Controls() const {
  CControlUI* root = Root();
  if (!root)
    return {};
  // A root with a role of its own is the single control child; otherwise the controls exposed
  // beneath it stand directly under the window.
  if (accessible::RoleOf(root) != QAccessible::NoRole)
    return {root};
  return accessible::ChildrenOf(root);
}

QAccessible::Role CHostAccessible::role() const {
  CControlUI* root = Root();
  if (root && root->GetAccRole() == L"alert")
    return QAccessible::AlertMessage;
  auto* host = static_cast<CHostWidget*>(widget());
  return host->Owner() && host->Owner()->GetOwner() ? QAccessible::Dialog : QAccessible::Window;
}

QString CHostAccessible::text(QAccessible::Text t) const {
  QString text = QAccessibleWidget::text(t);
  if (t != QAccessible::Name || !text.isEmpty())
    return text;
  // Windows without a title are named by their skin, as the title bar would show it.
  CControlUI* root = Root();
  return root ? QString::fromStdWString(root->GetAccName()) : QString();
}

int CHostAccessible::childCount() const {
  return static_cast<int>(Controls().size()) + QAccessibleWidget::childCount();
}

QAccessibleInterface* CHostAccessible::child(int index) const {
  std::vector<CControlUI*> controls = Controls();
  if (index >= 0 && index < static_cast<int>(controls.size()))
    return accessible::InterfaceOf(controls[index]);
  // With three controls, index 4 asks Qt for its child 1.
  return QAccessibleWidget::child(index - static_cast<int>(controls.size()));
}

int CHostAccessible::indexOfChild(const QAccessibleInterface* child) const {
  std::vector<CControlUI*> controls = Controls();
  if (auto* control = dynamic_cast<const CControlAccessible*>(child)) {
    auto it = std::find(controls.begin(), controls.end(), control->Control());
    return it == controls.end() ? -1 : static_cast<int>(it - controls.begin());
  }
  int index = QAccessibleWidget::indexOfChild(child);
  // Qt's -1 must not be shifted: with three controls it would become 2, the index of a control.
  return index < 0 ? -1 : index + static_cast<int>(controls.size());
}

QAccessibleInterface* CHostAccessible::childAt(int x, int y) const {
  for (CControlUI* control : Controls()) {
    QAccessibleInterface* iface = accessible::InterfaceOf(control);
    if (iface && control->IsVisible() && iface->rect().contains(x, y))
      return iface;
  }
  return QAccessibleWidget::childAt(x, y);
}

QAccessibleInterface* CHostAccessible::focusChild() const {
  CControlUI* root = Root();
  CControlUI* focus = root && root->GetManager() ? root->GetManager()->GetFocus() : nullptr;
  if (QAccessibleInterface* iface = accessible::InterfaceOf(focus))
    return iface;
  return QAccessibleWidget::focusChild();
}
