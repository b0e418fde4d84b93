/*
 * Answers Qt's accessibility calls for one control by reading it anew each time; the pointer to
 * the control is the sole state, so the control must be alive at every call. Questions about the
 * tree go to the functions in accessible, while interface_cast decides by class whether Qt also
 * gets the text, editing and value sides. Text offsets count in the string EditText builds, and
 * the editing calls meet in Replace. Actions and changes of value go through the control's own
 * methods and notifications, so the window can react to them.
 */
#include "detail/CControlAccessible.h"

#include "CButtonUI.h"
#include "CEditUI.h"
#include "CListContainerElementUI.h"
#include "COptionUI.h"
#include "CPaintManagerUI.h"
#include "CProgressUI.h"
#include "CRichEditUI.h"
#include "CScrollBarUI.h"
#include "CSliderUI.h"
#include "detail/AccessibleTree.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// Edits and rich edits alike: text by character and selection.
template <typename Edit>
bool WithEdit(CControlUI* control, const Edit& action) {
  // The action is compiled for both classes, so it can use just the calls they share, such as
  // GetSel, SetSel and GetCaret. False means the control is no edit and the action did not run.
  if (auto* edit = dynamic_cast<CEditUI*>(control)) {
    action(*edit);
    return true;
  }
  if (auto* rich = dynamic_cast<CRichEditUI*>(control)) {
    action(*rich);
    return true;
  }
  return false;
}

// A control that is no edit counts as read-only, so setText and Replace leave it alone.
bool IsReadOnly(const CControlUI* control) {
  if (auto* edit = dynamic_cast<const CEditUI*>(control))
    return edit->IsReadOnly();
  if (auto* rich = dynamic_cast<const CRichEditUI*>(control))
    return rich->IsReadOnly();
  return true;
}

}  // namespace

// The handle belongs to the top-level widget, as a child widget often has none; it is null until
// the native window exists.
QWindow* CControlAccessible::window() const {
  QWidget* host = accessible::HostOf(m_control->GetManager());
  return host ? host->window()->windowHandle() : nullptr;
}

// With no exposed ancestor the host widget's interface is the parent, which is where the control
// tree joins Qt's own.
QAccessibleInterface* CControlAccessible::parent() const {
  if (CControlUI* up = accessible::ParentOf(m_control))
    return accessible::InterfaceOf(up);
  QWidget* host = accessible::HostOf(m_control->GetManager());
  return host ? QAccessible::queryAccessibleInterface(host) : nullptr;
}

// The list is built anew for each call, so an index holds just until the controls change. One out
// of range gives null.
QAccessibleInterface* CControlAccessible::child(int index) const {
  std::vector<CControlUI*> children = accessible::ChildrenOf(m_control);
  return index >= 0 && index < static_cast<int>(children.size()) ? accessible::InterfaceOf(children[index]) : nullptr;
}

int CControlAccessible::childCount() const { return static_cast<int>(accessible::ChildrenOf(m_control).size()); }

// Compares controls, not interfaces. An interface of another class, or null, gives -1.
int CControlAccessible::indexOfChild(const QAccessibleInterface* child) const {
  auto* other = dynamic_cast<const CControlAccessible*>(child);
  if (!other)
    return -1;
  std::vector<CControlUI*> children = accessible::ChildrenOf(m_control);
  auto it = std::find(children.begin(), children.end(), other->Control());
  return it == children.end() ? -1 : static_cast<int>(it - children.begin());
}

// Takes screen coordinates, as rect() returns them, and looks one level down. Where visible
// children overlap, the first in reading order answers.
QAccessibleInterface* CControlAccessible::childAt(int x, int y) const {
  for (CControlUI* child : accessible::ChildrenOf(m_control)) {
    QAccessibleInterface* iface = accessible::InterfaceOf(child);
    if (iface && child->IsVisible() && iface->rect().contains(x, y))
      return iface;
  }
  return nullptr;
}

// Climbs from the focused control until a step lies right under this one, in the control tree or
// in the exposed one. The answer is the focused control itself, however deep it sits; when the
// focus is on this control or outside it, the answer is null.
QAccessibleInterface* CControlAccessible::focusChild() const {
  CControlUI* focus = m_control->GetManager() ? m_control->GetManager()->GetFocus() : nullptr;
  for (CControlUI* up = focus; up; up = up->GetParent())
    if (up->GetParent() == m_control || accessible::ParentOf(up) == m_control)
      return accessible::InterfaceOf(focus);
  return nullptr;
}

QString CControlAccessible::text(QAccessible::Text t) const {
  switch (t) {
    case QAccessible::Name:
      return QString::fromStdWString(accessible::NameOf(m_control));
    // The tooltip is left out when it already serves as the name, or it would be read twice: a
    // button without text and with the tooltip "Close" has the name "Close" and no description,
    // while one with the text "X" has "Close" as its description.
    case QAccessible::Description:
      return accessible::NameOf(m_control) == m_control->GetToolTip() ? QString()
                                                                        : QString::fromStdWString(m_control->GetToolTip());
    case QAccessible::Value:
      if (IsEdit())
        return EditText();
      if (auto* progress = dynamic_cast<CProgressUI*>(m_control))
        return QString::number(progress->GetValue());
      return QString();
    default:
      return QString();
  }
}

// Other kinds of text, and edits that are read-only, are left unchanged.
void CControlAccessible::setText(QAccessible::Text t, const QString& text) {
  if (t == QAccessible::Value && IsEdit() && !IsReadOnly(m_control))
    Replace(0, characterCount(), text);
}

// The control's position counts from the host widget's corner, Qt wants screen coordinates: a
// control at 10, 20 in a widget whose corner is at 300, 200 is reported at 310, 220. Without a
// window the rectangle is empty.
QRect CControlAccessible::rect() const {
  QWidget* host = accessible::HostOf(m_control->GetManager());
  const RECT& rc = m_control->GetPos();
  if (!host)
    return QRect();
  return QRect(host->mapToGlobal(QPoint(rc.left, rc.top)), QSize(rc.Width(), rc.Height()));
}

QAccessible::Role CControlAccessible::role() const { return accessible::RoleOf(m_control); }

QAccessible::State CControlAccessible::state() const {
  QAccessible::State s;
  s.disabled = !m_control->IsEnabled();
  s.invisible = !m_control->IsVisible();
  s.offscreen = s.invisible;
  // An active edit counts as focusable even when the Tab key passes it by.
  s.focusable = accessible::IsFocusable(m_control) || (m_control->IsActive() && IsEdit());
  s.focused = m_control->IsFocused();
  if (auto* option = dynamic_cast<COptionUI*>(m_control)) {
    // AccessibleNotify reads this flag to decide whether a change of state also reports the check
    // mark.
    s.checkable = true;
    s.checked = option->IsSelected();
  }
  if (auto* item = dynamic_cast<CListContainerElementUI*>(m_control)) {
    s.selectable = true;
    s.selected = item->IsSelected();
  }
  if (IsEdit()) {
    s.editable = !IsReadOnly(m_control);
    s.readOnly = IsReadOnly(m_control);
    s.multiLine = dynamic_cast<CRichEditUI*>(m_control) != nullptr;
    // The static_cast is reached after the dynamic_cast has succeeded.
    s.passwordEdit = dynamic_cast<CEditUI*>(m_control) && static_cast<CEditUI*>(m_control)->IsPasswordMode();
  }
  return s;
}

// Each interface is a separate base with its own address in the object, and the caller casts the
// void pointer straight back to that base. The static_cast before the conversion is what makes the
// address right; returning plain "this" would break the calls.
void* CControlAccessible::interface_cast(QAccessible::InterfaceType type) {
  switch (type) {
    case QAccessible::ActionInterface:
      return static_cast<QAccessibleActionInterface*>(this);
    case QAccessible::TextInterface:
      return IsEdit() ? static_cast<QAccessibleTextInterface*>(this) : nullptr;
    case QAccessible::EditableTextInterface:
      return IsEdit() ? static_cast<QAccessibleEditableTextInterface*>(this) : nullptr;
    case QAccessible::ValueInterface:
      return dynamic_cast<CProgressUI*>(m_control) || dynamic_cast<CScrollBarUI*>(m_control)
                 ? static_cast<QAccessibleValueInterface*>(this)
                 : nullptr;
    default:
      return nullptr;
  }
}

// ---- actions ---------------------------------------------------------------------------

QStringList CControlAccessible::actionNames() const {
  QStringList names;
  // doAction checks against this list, so an inactive control also refuses the actions.
  if (!m_control->IsActive())
    return names;
  // Asked before the button, so an option offers toggling even though it may match both.
  if (dynamic_cast<COptionUI*>(m_control))
    names << toggleAction();
  else if (dynamic_cast<CButtonUI*>(m_control) || dynamic_cast<CListContainerElementUI*>(m_control))
    names << pressAction();
  if (dynamic_cast<CSliderUI*>(m_control))
    names << increaseAction() << decreaseAction();
  if (m_control->IsKeyboardEnabled() && (accessible::IsFocusable(m_control) || IsEdit()))
    names << setFocusAction();
  return names;
}

void CControlAccessible::doAction(const QString& actionName) {
  // Refuses what the control does not offer at this moment, so the branches below need not test
  // for it again.
  if (!actionNames().contains(actionName))
    return;
  if (actionName == pressAction() || actionName == toggleAction()) {
    // Press and toggle share this path; what Activate does depends on the button's class.
    if (auto* button = dynamic_cast<CButtonUI*>(m_control)) {
      button->Activate();
    } else if (auto* item = dynamic_cast<CListContainerElementUI*>(m_control)) {
      // As a click on the entry: "itemclick", then the selection.
      CPaintManagerUI* manager = item->GetManager();
      CPaintManagerUI::CDispatchScope scope(manager);
      if (manager)
        manager->SendNotify(item, L"itemclick");
      // The handler of "itemclick" may have removed the entry, so the manager is asked first and
      // the item is read after that. An entry without an owner or with a negative index selects
      // nothing.
      if ((!manager || !manager->WasReaped(item)) && item->GetOwner() && item->GetIndex() >= 0)
        item->GetOwner()->SelectItem(item->GetIndex());
    }
  } else if (actionName == setFocusAction()) {
    m_control->SetFocus();
  } else if (auto* slider = dynamic_cast<CSliderUI*>(m_control)) {
    // The other action names are dealt with above, so what is not an increase is a decrease. With
    // a step of 5, a slider at 40 is asked for 45 or 35.
    int step = actionName == increaseAction() ? slider->GetChangeStep() : -slider->GetChangeStep();
    setCurrentValue(slider->GetValue() + step);
  }
}

QStringList CControlAccessible::keyBindingsForAction(const QString& actionName) const {
  if (actionName == pressAction() || actionName == toggleAction())
    return {QStringLiteral("Space")};
  return {};
}

// ---- text ------------------------------------------------------------------------------

bool CControlAccessible::IsEdit() const {
  return dynamic_cast<CEditUI*>(m_control) || dynamic_cast<CRichEditUI*>(m_control);
}

// Offsets in the text calls refer to this string, so it has to keep one place for each character.
// A password of three characters gives three filled circles, which keeps the length right and the
// characters hidden.
QString CControlAccessible::EditText() const {
  if (auto* edit = dynamic_cast<CEditUI*>(m_control))
    return edit->IsPasswordMode() ? QString(static_cast<int>(edit->GetText().size()), QChar(0x25CF))
                                  : QString::fromStdWString(edit->GetText());
  QString text;
  if (auto* rich = dynamic_cast<CRichEditUI*>(m_control)) {
    // A picture is one character: the object replacement character.
    for (int i = 0; i < rich->GetCharCount(); ++i) {
      // A zero character stands for a picture.
      wchar_t ch = rich->GetCharAt(i).ch;
      text += ch ? QString::fromStdWString(std::wstring(1, ch)) : QString(QChar(0xFFFC));
    }
  }
  return text;
}

// The common end of setText, deleteText, insertText and replaceText: puts text in place of the
// characters from start up to, but not including, end.
void CControlAccessible::Replace(int start, int end, const QString& text) {
  if (IsReadOnly(m_control))
    return;
  int count = characterCount();
  start = std::clamp(start, 0, count);
  // The end is held at or above the start, so a reversed range becomes an insertion: 5 to 2 in
  // eight characters turns into 5 to 5.
  end = std::clamp(end, start, count);
  std::wstring inserted = text.toStdWString();
  if (auto* edit = dynamic_cast<CEditUI*>(m_control)) {
    // Taken from the edit and not from EditText, or a password's circles would be written back as
    // its text. Replacing 1 to 3 of "hello" with "XY" joins "h", "XY" and "lo" to "hXYlo" and puts
    // the caret at 3.
    std::wstring before = edit->GetText();
    edit->SetText(before.substr(0, start) + inserted + before.substr(end));
    // The text is read back because the edit may keep less than it was given; the caret must not
    // lie past its end.
    int caret = std::min(start + static_cast<int>(inserted.size()), static_cast<int>(edit->GetText().size()));
    edit->SetSel(caret, caret);
    // As typing does: the window learns of the new text.
    if (edit->GetText() != before && edit->GetManager())
      edit->GetManager()->SendNotify(edit, L"textchanged");
  } else if (auto* rich = dynamic_cast<CRichEditUI*>(m_control)) {
    // Selected first, because both the insertion and the Delete key work on the selection.
    rich->SetSel(start, end);
    if (!inserted.empty()) {
      rich->InsertText(inserted);
    } else if (start != end) {
      // Deleting goes the way of the Delete key, which keeps the pictures around it.
      TEventUI key;
      key.Type = UIEVENT_KEYDOWN;
      key.pSender = rich;
      key.wParam = VK_DELETE;
      rich->Event(key);
    }
  }
}

// Both offsets start at 0, so a control that is no edit, or an index other than 0, reports an
// empty range.
void CControlAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
  *startOffset = *endOffset = 0;
  if (selectionIndex == 0)
    WithEdit(m_control, [&](auto& edit) { edit.GetSel(*startOffset, *endOffset); });
}

int CControlAccessible::selectionCount() const {
  int start = 0;
  int end = 0;
  selection(0, &start, &end);
  // An edit has one selection at most, and a bare caret does not count as one.
  return start != end ? 1 : 0;
}

// There is room for one selection, so adding one replaces the last.
void CControlAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

// Setting the caret where it already is collapses the selection and leaves the text alone.
void CControlAccessible::removeSelection(int selectionIndex) {
  if (selectionIndex == 0)
    setCursorPosition(cursorPosition());
}

void CControlAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
  if (selectionIndex != 0)
    return;
  int count = characterCount();
  // Each end is limited to the text by itself and their order is kept, so a reversed range reaches
  // the edit reversed.
  WithEdit(m_control, [&](auto& edit) { edit.SetSel(std::clamp(startOffset, 0, count), std::clamp(endOffset, 0, count)); });
}

int CControlAccessible::cursorPosition() const {
  int caret = 0;
  WithEdit(m_control, [&](auto& edit) { caret = edit.GetCaret(); });
  return caret;
}

// A position past the end lands at the end, a negative one at 0.
void CControlAccessible::setCursorPosition(int position) {
  int at = std::clamp(position, 0, characterCount());
  WithEdit(m_control, [&](auto& edit) { edit.SetSel(at, at); });
}

// A negative end means the end of the text, which is how AccessibleNotify asks for all of it. In
// "hello", 1 to 3 gives "el", and 4 to 2 gives nothing because the end is raised to the start.
QString CControlAccessible::text(int startOffset, int endOffset) const {
  QString all = EditText();
  startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
  endOffset = endOffset < 0 ? static_cast<int>(all.size()) : std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
  return all.mid(startOffset, endOffset - startOffset);
}

// Counts what EditText builds, so that a picture is one character here too.
int CControlAccessible::characterCount() const { return static_cast<int>(EditText().size()); }

QRect CControlAccessible::characterRect(int) const {
  // The edits do not publish their glyph boxes; the box itself is the closest honest answer.
  return rect();
}

// Without glyph boxes a point cannot be matched to a character; -1 says so.
int CControlAccessible::offsetAtPoint(const QPoint&) const { return -1; }

void CControlAccessible::scrollToSubstring(int, int) {}

// The whole text is reported as one run without attributes. The maximum keeps the run's end from
// falling before the offset asked about.
QString CControlAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
  *startOffset = 0;
  *endOffset = std::max(offset, characterCount());
  return QString();
}

void CControlAccessible::deleteText(int startOffset, int endOffset) { Replace(startOffset, endOffset, QString()); }

// An empty range at the offset makes the replacement a pure insertion.
void CControlAccessible::insertText(int offset, const QString& text) { Replace(offset, offset, text); }

void CControlAccessible::replaceText(int startOffset, int endOffset, const QString& text) {
  Replace(startOffset, endOffset, text);
}

// ---- values ----------------------------------------------------------------------------

QVariant CControlAccessible::currentValue() const {
  if (auto* progress = dynamic_cast<CProgressUI*>(m_control))
    return progress->GetValue();
  if (auto* bar = dynamic_cast<CScrollBarUI*>(m_control))
    return bar->GetScrollPos();
  return QVariant();
}

// Sliders alone take a value here; a scroll bar's position can be read but not set. An inactive
// slider keeps its value.
void CControlAccessible::setCurrentValue(const QVariant& value) {
  auto* slider = dynamic_cast<CSliderUI*>(m_control);
  if (!slider || !slider->IsActive())
    return;
  slider->UserSetValue(value.toInt());
}

QVariant CControlAccessible::maximumValue() const {
  if (auto* progress = dynamic_cast<CProgressUI*>(m_control))
    return progress->GetMaxValue();
  if (auto* bar = dynamic_cast<CScrollBarUI*>(m_control))
    return bar->GetScrollRange();
  return QVariant();
}

// What is no progress bar starts at 0, so a scroll bar with a range of 300 runs from 0 to 300.
QVariant CControlAccessible::minimumValue() const {
  return dynamic_cast<CProgressUI*>(m_control) ? static_cast<CProgressUI*>(m_control)->GetMinValue() : 0;
}

QVariant CControlAccessible::minimumStepSize() const {
  if (auto* slider = dynamic_cast<CSliderUI*>(m_control))
    return slider->GetChangeStep();
  if (auto* bar = dynamic_cast<CScrollBarUI*>(m_control))
    return bar->GetLineSize();
  // Whatever has no step of its own reports whole numbers.
  return 1;
}
