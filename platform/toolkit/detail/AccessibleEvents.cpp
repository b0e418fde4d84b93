// The paint manager's side of accessibility: change events for the interfaces assistive
// technology holds, and their removal with their controls.
#include "CControlUI.h"
#include "CPaintManagerUI.h"
#include "detail/AccessibleTree.h"
#include "detail/PaintManagerImpl.h"

#include <QAccessible>
#include <QWidget>

void CPaintManagerUI::AccessibleNotify(CControlUI* control, AccessibleChange change) {
  // Without Qt's bridge on, no interface is made just to tell nobody (Qt drops the event).
  if (!QAccessible::isActive() || !control || control->GetManager() != this)
    return;
  QAccessibleInterface* iface = accessible::InterfaceOf(control);
  if (!iface) {
    // An alert about the whole window (a notice box opening) is the window's own.
    QWidget* host = accessible::HostOf(this);
    if (change == AccessibleChange::Alert && control == GetRoot() && host) {
      QAccessibleEvent event(host, QAccessible::Alert);
      QAccessible::updateAccessibility(&event);
    }
    return;
  }
  switch (change) {
    case AccessibleChange::State: {
      QAccessible::State changed;
      changed.disabled = changed.invisible = true;
      changed.checked = iface->state().checkable;
      QAccessibleStateChangeEvent event(iface, changed);
      QAccessible::updateAccessibility(&event);
      return;
    }
    case AccessibleChange::Value: {
      auto* value = iface->valueInterface();
      QAccessibleValueChangeEvent event(iface, value ? value->currentValue() : QVariant());
      QAccessible::updateAccessibility(&event);
      return;
    }
    case AccessibleChange::Text: {
      // The whole text as replaced: the edits report that it changed, not where.
      QAccessibleTextInterface* text = iface->textInterface();
      QAccessibleTextUpdateEvent event(iface, 0, QString(), text ? text->text(0, -1) : QString());
      QAccessible::updateAccessibility(&event);
      return;
    }
    default:
      break;
  }
  QAccessible::Event type = change == AccessibleChange::Name    ? QAccessible::NameChanged
                            : change == AccessibleChange::Shown   ? QAccessible::ObjectShow
                            : change == AccessibleChange::Focus   ? QAccessible::Focus
                            : change == AccessibleChange::Created ? QAccessible::ObjectCreated
                                                                  : QAccessible::Alert;
  QAccessibleEvent event(iface, type);
  QAccessible::updateAccessibility(&event);
}

void CPaintManagerUI::AccessibleForget(CControlUI* control) {
  auto& ids = m_impl->accessibleIds;
  auto it = ids.find(control);
  if (it == ids.end())
    return;
  // No event: the control is half destroyed and its parents may be too.
  QAccessible::deleteAccessibleInterface(it->second);
  ids.erase(it);
}
