#pragma once
// A client of the bridge's local socket over QLocalSocket, with blocking calls and deadlines.
// Needs a QCoreApplication (see EnsureCoreApplication).
#include <QByteArray>
#include <QLocalSocket>
#include <QString>

#include <chrono>
#include <optional>

namespace vistreltest {

// Creates the test process's application object once.
void EnsureCoreApplication();

// {"type": type, "data": data} followed by a form feed.
QByteArray Request(const QString& type, const QString& data);
// The bridge's response for `code`, without its form feed.
QByteArray Response(int code);

class BridgeClient {
public:
  // Connects, retrying until the bridge listens or the deadline passes.
  bool Connect(const QString& name, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Writes the bytes as they are and waits until they have left the socket.
  void Send(const QByteArray& bytes);
  // The next message the bridge sent (without its form feed), or nothing by the deadline.
  std::optional<QByteArray> Next(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  void Disconnect();

private:
  std::optional<QByteArray> TakeMessage();

  QLocalSocket m_socket;
  QByteArray m_received;
};

}  // namespace vistreltest
