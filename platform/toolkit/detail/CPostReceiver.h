#pragma once
// Receives messages posted to a window from any thread, on the window's thread.
#include "CPostedPayload.h"
#include "WinTypes.h"

#include <QEvent>
#include <QObject>
#include <QTimerEvent>

#include <map>

class CWindowWnd;

// Qt deletes a posted event after delivery, and with its receiver when the window goes
// first; either way the payload goes with it.
class CPostedMessageEvent : public QEvent {
public:
  static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 100);
  CPostedMessageEvent(UINT m, WPARAM w, LPARAM l, CPostedPayload p)
      : QEvent(kType), msg(m), wParam(w), lParam(l), payload(std::move(p)) {}
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  CPostedPayload payload;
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
