#include "ClassroomWindow.h"

#include <QApplication>

QPointer<QWidget> ClassroomWindow::s_window;

void ClassroomWindow::Open(uint64_t courseId, uint64_t lessonId) {
  Close();
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
    return;
  auto* window = new QWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("Classroom %1-%2").arg(courseId).arg(lessonId));
  window->resize(640, 480);
  window->show();
  s_window = window;
}

void ClassroomWindow::Close() {
  // Gone at once rather than at the next turn of the event loop, so that a request handled
  // right after the close finds no classroom window.
  delete s_window.data();
}
