/*
 * Holds at most one "keep the screen on" request per object, trying two D-Bus services in turn.
 * Inhibit blocks on each call and records which service accepted, together with the handle that it
 * returned. Release uses that record to address the same service again. The destructor releases
 * before it drops a private connection, because the release travels over it.
 */
#include "CScreenSaverInhibitor.h"

#include "UILog.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <atomic>

namespace {

constexpr char kApplication[] = "lumora";
constexpr char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
constexpr char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kPortalInterface[] = "org.freedesktop.portal.Inhibit";
constexpr char kRequestInterface[] = "org.freedesktop.portal.Request";
// Has to stay unsigned: Qt derives the D-Bus argument type from the C++ type, and the portal
// expects an unsigned integer for its flags.
constexpr unsigned kPortalIdle = 8;
// A service that does not answer in this time is taken as absent: the window waits for it.
constexpr int kCallTimeoutMs = 3000;

// Shared by all objects in the process, so only the first failed attempt is logged.
std::atomic<bool> g_absenceLogged{false};

QString NextConnectionName() {
  static std::atomic<int> next{0};
  return QStringLiteral("lumora-screensaver-%1").arg(next++);
}

}  // namespace

// The cookie has a meaning only when held without the portal, and the request path only when held
// through it; viaPortal tells which one Release must use.
struct CScreenSaverInhibitor::Impl {
  Impl() : connection(QStringLiteral("")) {}

  QDBusConnection connection;
  QString privateName;
  bool viaPortal = false;
  bool held = false;
  uint cookie = 0;
  QDBusObjectPath request;
};

CScreenSaverInhibitor::CScreenSaverInhibitor(const std::string& busAddress) : m_impl(std::make_unique<Impl>()) {
  if (busAddress.empty()) {
    m_impl->connection = QDBusConnection::sessionBus();
  } else {
    m_impl->privateName = NextConnectionName();
    m_impl->connection = QDBusConnection::connectToBus(QString::fromStdString(busAddress), m_impl->privateName);
  }
}

CScreenSaverInhibitor::~CScreenSaverInhibitor() {
  Release();
  if (!m_impl->privateName.isEmpty())
    QDBusConnection::disconnectFromBus(m_impl->privateName);
}

bool CScreenSaverInhibitor::IsHeld() const { return m_impl->held; }

// Both calls block the caller, so with two services that never answer it returns after about 6
// seconds, twice kCallTimeoutMs.
bool CScreenSaverInhibitor::Inhibit(const std::string& reason) {
  Impl& impl = *m_impl;
  if (impl.held)
    return true;
  QString why = QString::fromStdString(reason);
  QDBusMessage call =
      QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "Inhibit");
  call << QString(kApplication) << why;
  QDBusMessage reply = impl.connection.call(call, QDBus::Block, kCallTimeoutMs);
  // An error, a timeout or a reply of another shape all lead on to the portal.
  if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
    impl.cookie = reply.arguments().front().toUInt();
    impl.viaPortal = false;
    impl.held = true;
    UILog(1, "CScreenSaverInhibitor::Inhibit", "screen kept on by %s (cookie %u)", kScreenSaverService, impl.cookie);
    return true;
  }
  // Kept for the log line below, since the portal's answer overwrites `reply`.
  QString first = reply.errorName();

  QDBusMessage portal = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalInterface, "Inhibit");
  portal << QString() << kPortalIdle << QVariantMap{{QStringLiteral("reason"), why}};
  reply = impl.connection.call(portal, QDBus::Block, kCallTimeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
    impl.request = reply.arguments().front().value<QDBusObjectPath>();
    impl.viaPortal = true;
    impl.held = true;
    UILog(1, "CScreenSaverInhibitor::Inhibit", "screen kept on by the desktop portal (%s)",
          impl.request.path().toUtf8().constData());
    return true;
  }
  if (!g_absenceLogged.exchange(true))
    UILog(2, "CScreenSaverInhibitor::Inhibit",
          "neither %s nor the desktop portal keeps the screen on (%s; %s): it may blank in class", kScreenSaverService,
          (first.isEmpty() ? QStringLiteral("no session bus") : first).toUtf8().constData(),
          reply.errorName().toUtf8().constData());
  return false;
}

void CScreenSaverInhibitor::Release() {
  Impl& impl = *m_impl;
  if (!impl.held)
    return;
  // Cleared before the call, so a failed release is logged but not repeated, and a later Inhibit
  // makes a new request.
  impl.held = false;
  // The portal hands out an object for each request, which is ended by closing it; the screen
  // saver service takes back the cookie instead.
  QDBusMessage call =
      impl.viaPortal
          ? QDBusMessage::createMethodCall(kPortalService, impl.request.path(), kRequestInterface, "Close")
          : QDBusMessage::createMethodCall(kScreenSaverService, kScreenSaverPath, kScreenSaverService, "UnInhibit");
  if (!impl.viaPortal)
    call << impl.cookie;
  QDBusMessage reply = impl.connection.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage)
    UILog(2, "CScreenSaverInhibitor::Release", "the screen saver did not take its release: %s",
          reply.errorMessage().toUtf8().constData());
  else
    UILog(1, "CScreenSaverInhibitor::Release", "screen handed back to the desktop");
}
