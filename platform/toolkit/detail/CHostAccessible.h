#pragma once
// A toolkit window as assistive technology sees it: a window (a dialog when it has an
// owner, an alert when its skin says so) whose children are the exposed controls of its
// tree, then any child widgets Qt knows of. Installed as Qt's accessibility factory for
// the host widget.
#include <QAccessibleWidget>

#include <vector>

class CHostWidget;
class CControlUI;

class CHostAccessible : public QAccessibleWidget {
public:
  explicit CHostAccessible(CHostWidget* host);
  // Qt's factory hook: an interface for host widgets, null for everything else.
  static QAccessibleInterface* Factory(const QString& className, QObject* object);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text t) const override;
  int childCount() const override;
  QAccessibleInterface* child(int index) const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* focusChild() const override;

private:
  CControlUI* Root() const;
  std::vector<CControlUI*> Controls() const;
};
