#include "IpcServer.h"

#include "Console.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <memory>

#include <sys/stat.h>

namespace {

// Where QLocalServer puts the socket of `name`.
QString SocketPath(const QString& name) {
  return name.startsWith('/') ? name : QDir::cleanPath(QDir::tempPath()) + '/' + name;
}

// The name comes from the command line: a mistyped one must not remove or replace somebody's
// file (listening with access options renames the new socket over whatever has the name).
bool TakenByOtherThanASocket(const QString& name) {
  struct stat info {};
  return !name.isEmpty() && lstat(QFile::encodeName(SocketPath(name)).constData(), &info) == 0 &&
         !S_ISSOCK(info.st_mode);
}

}  // namespace

IpcServer::IpcServer(QObject* parent) : QObject(parent) {}

bool IpcServer::listen(const QString& name) {
  if (TakenByOtherThanASocket(name)) {
    m_error = QStringLiteral("the name belongs to a file that is not a socket");
    return false;
  }
  QLocalServer::removeServer(name);
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!m_server->listen(name)) {
    m_error = m_server->errorString();
    return false;
  }
  connect(m_server, &QLocalServer::newConnection, this, &IpcServer::OnNewConnection);
  return true;
}

QString IpcServer::ErrorString() const {
  return m_error;
}

void IpcServer::SendMessage(const QByteArray& message) {
  if (!m_client || m_client->state() != QLocalSocket::ConnectedState)
    return;
  m_client->write(message + '\f');
  m_client->flush();
}

void IpcServer::OnNewConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    m_client = socket;
    // Each connection keeps its own unfinished piece, so two clients never mix their bytes.
    auto framer = std::make_shared<MessageFramer>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, framer] { OnReadyRead(socket, *framer); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] { OnDisconnected(socket); });
  }
}

void IpcServer::OnReadyRead(QLocalSocket* socket, MessageFramer& framer) {
  framer.Feed(
      socket->readAll(),
      [this](const QByteArray& piece) {
        Console::Write(piece + '\n');
        emit ReceiveMessageSignal(piece);
      },
      [] { Console::Write("message longer than 1 MiB dropped\n"); });
}

void IpcServer::OnDisconnected(QLocalSocket* socket) {
  // Only the current client's departure leaves the bridge without one: an older client that
  // goes away must not cut off the newer one.
  if (socket == m_client)
    m_client = nullptr;
  socket->deleteLater();
}
