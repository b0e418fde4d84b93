#pragma once
// How the control tree looks to assistive technology: which controls it sees (layouts only
// arrange and are skipped, their children rise to the nearest control it sees), with which
// role and name, and the interface standing for each.
#include <QAccessible>

#include <string>
#include <vector>

class CControlUI;
class CPaintManagerUI;
class QWidget;

namespace accessible {

// QAccessible::NoRole for a control that is not exposed.
QAccessible::Role RoleOf(const CControlUI* control);
// Its text (markup without tags), else its tooltip, else its skin "accname".
std::wstring NameOf(const CControlUI* control);
// Exposed controls right under `control` in reading order, scroll bars last.
std::vector<CControlUI*> ChildrenOf(const CControlUI* control);
// The nearest exposed ancestor, or null when the window itself is the parent.
CControlUI* ParentOf(const CControlUI* control);
// The window's Qt widget, or null when the control is in no window.
QWidget* HostOf(const CPaintManagerUI* manager);
// The registered interface of an exposed control, made on first use; null otherwise.
QAccessibleInterface* InterfaceOf(CControlUI* control);
// Whether the control takes the focus from the keyboard.
bool IsFocusable(const CControlUI* control);

}  // namespace accessible
