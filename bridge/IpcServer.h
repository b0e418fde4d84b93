#pragma once
// The bridge's local socket (a Unix socket that only the same user may connect to). It serves
// one client at a time for sending: a new connection becomes the current client. Messages are
// UTF-8 JSON texts, each followed by one form feed (0x0C), in both directions; see Widget.h for
// the messages themselves.
#include "MessageFramer.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

class IpcServer : public QObject {
  Q_OBJECT

public:
  explicit IpcServer(QObject* parent = nullptr);

  // Removes a stale socket of that name and listens on it. A name that does not start with a
  // slash lives in the temporary folder. False when listening fails (see ErrorString), also when
  // something other than a socket has the name.
  bool listen(const QString& name);
  QString ErrorString() const;

  // Writes `message` and one form feed to the current client; dropped without one.
  void SendMessage(const QByteArray& message);

signals:
  // One received piece (the bytes before a form feed), in the order of arrival.
  void ReceiveMessageSignal(const QByteArray& message);

private:
  void OnNewConnection();
  void OnReadyRead(QLocalSocket* socket, MessageFramer& framer);
  void OnDisconnected(QLocalSocket* socket);

  QLocalServer* m_server = nullptr;
  QLocalSocket* m_client = nullptr;
  QString m_error;
};
