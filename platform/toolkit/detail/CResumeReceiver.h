#pragma once
// Receives logind's PrepareForSleep signal for CResumeWatcher (a QObject slot, so that
// QDBusConnection can deliver the signal's argument).
#include "WinTypes.h"

#include <QObject>

class CResumeReceiver : public QObject {
  Q_OBJECT

public:
  explicit CResumeReceiver(HWND window) : m_window(window) {}

public slots:
  void OnPrepareForSleep(bool starting);

private:
  HWND m_window;
};
