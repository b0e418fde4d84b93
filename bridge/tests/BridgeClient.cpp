/*
 * Plays the client's side of the socket with QLocalSocket's blocking waits, so no event loop has
 * to run. Received bytes gather in m_received, and TakeMessage cuts one message at a time from its
 * front; messages that arrive together are handed out by successive calls of Next.
 */
#include "BridgeClient.h"

#include "WaitUntil.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace vistreltest {

using namespace std::chrono;

void EnsureCoreApplication() {
  static int argc = 1;
  static char name[] = "vistrel_client";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance())
    new QCoreApplication(argc, argv);
}

QByteArray Request(const QString& type, const QString& data) {
  return QJsonDocument(QJsonObject{{"type", type}, {"data", data}}).toJson(QJsonDocument::Compact) + '\f';
}

QByteArray Response(int code) {
  return "{\"data\":{\"data\":" + QByteArray::number(code) + ",\"type\":\"response\"},\"type\":\"data\"}";
}

bool BridgeClient::Connect(const QString& name, milliseconds timeout) {
  return testsupport::WaitUntil(
      [&] {
        // Clears what a failed attempt left behind, since a socket has to be unconnected before it
        // can connect again.
        m_socket.abort();
        m_socket.connectToServer(name);
        return m_socket.waitForConnected(1000);
      },
      timeout, milliseconds(20));
}

void BridgeClient::Send(const QByteArray& bytes) {
  m_socket.write(bytes);
  // Also ends when the connection is lost or 20 seconds pass without progress.
  while (m_socket.bytesToWrite() > 0 && m_socket.waitForBytesWritten(20000)) {
  }
}

std::optional<QByteArray> BridgeClient::Next(milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    // Looks before waiting, so even a timeout of 0 hands out a message that is already there.
    if (auto message = TakeMessage())
      return message;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    // The wait also fails when the bridge closes the connection, so the buffer gets one last look.
    if (left <= 0 || !m_socket.waitForReadyRead(static_cast<int>(left)))
      return TakeMessage();
    m_received += m_socket.readAll();
  }
}

void BridgeClient::Disconnect() {
  m_socket.disconnectFromServer();
  if (m_socket.state() != QLocalSocket::UnconnectedState)
    m_socket.waitForDisconnected(5000);
}

std::optional<QByteArray> BridgeClient::TakeMessage() {
  m_received += m_socket.readAll();
  const int formFeed = m_received.indexOf('\f');
  if (formFeed < 0)
    return std::nullopt;
  QByteArray message = m_received.left(formFeed);
  m_received.remove(0, formFeed + 1);
  return message;
}

}  // namespace vistreltest
