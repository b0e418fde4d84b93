#pragma once
// The QWidget behind a CWindowWnd: turns Qt events into window messages.
#include <QWidget>

class CWindowWnd;
class IInputMethodUI;

class CHostWidget : public QWidget {
public:
  CHostWidget(CWindowWnd* owner, QWidget* parent, Qt::WindowFlags flags);
  // The window goes away before the widget (which is deleted later); events then stop.
  void Detach() { m_owner = nullptr; }
  CWindowWnd* Owner() const { return m_owner; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;

private:
  long Send(unsigned msg, unsigned long wParam, long lParam);
  // The focused control when it takes input-method text, else null.
  IInputMethodUI* InputMethodTarget() const;

  CWindowWnd* m_owner;
};
