#pragma once
// The window of the open classroom: one titled top-level window at a time, created and closed
// on the application's thread. A window the user closes is deleted with it.
#include <QPointer>
#include <QWidget>

#include <cstdint>

class ClassroomWindow {
public:
  // Closes any open classroom window and shows a new one titled after the lesson. Without a
  // widget application (a program with no GUI) no window is shown.
  static void Open(uint64_t courseId, uint64_t lessonId);
  static void Close();

private:
  static QPointer<QWidget> s_window;
};
