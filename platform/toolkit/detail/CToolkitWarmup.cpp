#include "detail/CToolkitWarmup.h"

#include "UILog.h"

#include <QFontDatabase>
#include <QThread>

#include <cstdlib>

namespace {

// GUI thread only.
enum class TState { NotStarted, Running, Ended };
TState g_state = TState::NotStarted;
QThread* g_worker = nullptr;

void Warm() {
  QFontDatabase().families();
}

}  // namespace

void CToolkitWarmup::Start() {
  if (g_state != TState::NotStarted)
    return;
  g_state = TState::Running;
  // The database's lock and store are Qt globals that go at exit: made here, before the
  // wait at exit is registered, they go after it, never under the worker. (Nothing else
  // of Qt's is new to the worker.)
  QFontDatabase::removeAllApplicationFonts();
  std::atexit(Finish);
  g_worker = QThread::create([] { UIGuard("CToolkitWarmup::Start", Warm); });
  g_worker->start();
}

void CToolkitWarmup::Finish() {
  if (g_state != TState::Running)
    return;
  g_worker->wait();
  delete g_worker;
  g_worker = nullptr;
  g_state = TState::Ended;
}
