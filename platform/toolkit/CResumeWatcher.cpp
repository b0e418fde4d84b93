/*
 * Subscribes to a D-Bus signal and turns its "sleep is over" form into a window message. The
 * constructor picks the bus and connects the signal to the receiver held in Impl, and the receiver
 * posts to the window. The destructor undoes this in reverse: subscription first, then the private
 * connection if there is one.
 */
#include "CResumeWatcher.h"

#include "UILog.h"
#include "WinApi.h"
#include "WinMessages.h"
#include "detail/CResumeReceiver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>

#include <atomic>

namespace {

constexpr char kService[] = "org.freedesktop.login1";
constexpr char kPath[] = "/org/freedesktop/login1";
constexpr char kInterface[] = "org.freedesktop.login1.Manager";
constexpr char kSignal[] = "PrepareForSleep";

// Each private bus connection needs a name of its own within the process.
QString NextConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("lumora-resume-%1").arg(next++);
}

}  // namespace

void CResumeReceiver::OnPrepareForSleep(bool starting) {
  // The signal comes twice per sleep, with true before it and false after waking; only the second
  // is passed on.
  if (!starting)
    PostMessage(m_window, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0);
}

struct CResumeWatcher::Impl {
  explicit Impl(HWND window) : receiver(window), connection(QStringLiteral("")) {}

  CResumeReceiver receiver;
  QDBusConnection connection;
  QString privateName;
  bool watching = false;
};

CResumeWatcher::CResumeWatcher(HWND window, const std::string& busAddress) : m_impl(std::make_unique<Impl>(window)) {
  if (busAddress.empty()) {
    m_impl->connection = QDBusConnection::systemBus();
  } else {
    m_impl->privateName = NextConnectionName();
    m_impl->connection = QDBusConnection::connectToBus(QString::fromStdString(busAddress), m_impl->privateName);
  }
  if (!m_impl->connection.isConnected()) {
    UILog(2, "CResumeWatcher::CResumeWatcher", "no system bus: the end of a sleep is not noticed (%s)",
          m_impl->connection.lastError().message().toUtf8().constData());
    return;
  }
  // The subscription does not need the service to be running, so IsWatching() can be true while
  // logind is absent.
  m_impl->watching = m_impl->connection.connect(kService, kPath, kInterface, kSignal, &m_impl->receiver,
                                                SLOT(OnPrepareForSleep(bool)));
  if (!m_impl->watching)
    UILog(2, "CResumeWatcher::CResumeWatcher", "logind's sleep signal cannot be watched: %s",
          m_impl->connection.lastError().message().toUtf8().constData());
  else if (!m_impl->connection.interface()->isServiceRegistered(kService))
    UILog(2, "CResumeWatcher::CResumeWatcher", "logind is not running: the end of a sleep is not noticed until it is");
}

CResumeWatcher::~CResumeWatcher() {
  if (m_impl->watching)
    m_impl->connection.disconnect(kService, kPath, kInterface, kSignal, &m_impl->receiver,
                                  SLOT(OnPrepareForSleep(bool)));
  if (!m_impl->privateName.isEmpty()) {
    // Qt closes a named connection only once the last QDBusConnection object referring to it is
    // gone, so the member lets go first. The shared system bus has no private name and stays open.
    m_impl->connection = QDBusConnection(QStringLiteral(""));
    QDBusConnection::disconnectFromBus(m_impl->privateName);
  }
}

bool CResumeWatcher::IsWatching() const { return m_impl->watching; }
