#pragma once
// Receives messages posted to a window from any thread, on the window's thread.
#include "WinTypes.h"

#include <QEvent>
#include <QObject>
#include <QTimerEvent>

#include <map>

class CWindowWnd;

class CPostedMessageEvent : public QEvent {
public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 100);
  CPostedMessageEvent(UINT m, WPARAM w, LPARAM l) : QEvent(kType), msg(m), wParam(w), lParam(l) {}
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

class CPostReceiver : public QObject {
public:
  explicit CPostReceiver(CWindowWnd& owner) : m_owner(owner) {}

  std::map<int, UINT> timers;  // Qt timer id -> window timer id

protected:
  void customEvent(QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

private:
  CWindowWnd& m_owner;
};
