// fake_screensaver screensaver|portal: plays the desktop's screen saver service on the session
// bus (org.freedesktop.ScreenSaver, or the portal's Inhibit with its request objects) and
// prints every call it gets, one line each, for tests to read: "ready" once the name is owned,
// then "Inhibit <app> <reason> -> <cookie>", "UnInhibit <cookie>", "PortalInhibit <flags>
// <reason> -> <handle>", "Close <handle>".
#include <QCoreApplication>
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <cstdio>

namespace {

// Flushed after every line, because stdout to a pipe is buffered in blocks and a waiting test
// would not see the line in time.
void Print(const QString& line) {
  std::printf("%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

}  // namespace

class CScreenSaver : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
  // The cookie is raised before use, so the first caller gets 41 and each later one the next
  // number.
  uint Inhibit(const QString& application, const QString& reason) {
    Print(QStringLiteral("Inhibit %1 %2 -> %3").arg(application, reason).arg(++m_cookie));
    return m_cookie;
  }
  void UnInhibit(uint cookie) { Print(QStringLiteral("UnInhibit %1").arg(cookie)); }

private:
  uint m_cookie = 40;
};

// One object per inhibition. It keeps its own path only to name itself when Close is called.
class CPortalRequest : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
  explicit CPortalRequest(QString path) : m_path(std::move(path)) {}
public slots:
  void Close() { Print(QStringLiteral("Close %1").arg(m_path)); }

private:
  QString m_path;
};

class CPortalInhibit : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public slots:
  // Numbers the request paths from 1 and registers the object before returning its path, so a
  // Close sent right after the reply finds it. A call without a "reason" option prints an empty
  // one.
  QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
    Q_UNUSED(window);
    QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/fake/%1").arg(++m_next);
    auto* request = new CPortalRequest(path);
    QDBusConnection::sessionBus().registerObject(path, request, QDBusConnection::ExportAllSlots);
    Print(QStringLiteral("PortalInhibit %1 %2 -> %3").arg(flags).arg(options.value("reason").toString(), path));
    return QDBusObjectPath(path);
  }

private:
  int m_next = 0;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  QDBusConnection bus = QDBusConnection::sessionBus();
  bool ok = false;
  if (mode == "screensaver") {
    // Static, because the object must outlive this branch: calls reach it from app.exec() below.
    static CScreenSaver service;
    // The object goes up before the name is claimed, so a client that sees the name can already
    // call it.
    ok = bus.registerObject("/org/freedesktop/ScreenSaver", &service, QDBusConnection::ExportAllSlots) &&
         bus.registerService("org.freedesktop.ScreenSaver");
  } else if (mode == "portal") {
    static CPortalInhibit service;
    ok = bus.registerObject("/org/freedesktop/portal/desktop", &service, QDBusConnection::ExportAllSlots) &&
         bus.registerService("org.freedesktop.portal.Desktop");
  }
  // Also reached with a missing or unknown mode, since `ok` then stays false. The message names
  // the mode, or the program when no argument was given.
  if (!ok) {
    std::fprintf(stderr, "fake_screensaver: cannot serve \"%s\"\n", argv[argc > 1 ? 1 : 0]);
    return 2;
  }
  Print("ready");
  return app.exec();
}

#include "FakeScreenSaver.moc"
