#pragma once
// The bridge's hidden widget: it owns the local socket server, turns client messages into calls
// of the classroom SDK and keeps the SDK's windows in front.
//
// Requests (client to bridge): {"type": <string>, "data": <string>}, where "data" holds the JSON
// text of an object with the command's arguments; a "data" that is not a string counts as empty.
// "type" is compared case-sensitively; other types, texts that are not such an object and
// requests without "type" or "data" are dropped without a reply.
//
//   "config"          Arguments, each optional: "langue", "cameraMode", "videoMode", "socketType"
//                     (integers; a fraction or another kind reads 0), "isAdaptDpi",
//                     "isRecordSystemSound", "isRecordDesktop" (booleans; another kind reads
//                     false), "defaultSaveFilesPath" (string). Updates the settings kept for the
//                     whole process with the keys present and passes them to the SDK's setting(),
//                     even when "data" is no object. No reply.
//   "openClassroom"   Arguments: "account" (string), "schoolId", "courseId", "lessonId" (decimal
//                     digits in JSON strings, unsigned 64-bit; any other form reads 0), "type"
//                     (integer; 2 when absent or of another kind). With a non-empty account and
//                     three non-zero ids the SDK's openClassroom() is called and every result code
//                     it reports (zero or more, in order) is sent back as a response. Missing or
//                     zero arguments: one response -1. "data" that is no object: no reply.
//   "closeClassroom"  Argument: "isShowEvalPage" (boolean). Calls the SDK's closeClassroom() with
//                     it, only when the key is present. No reply.
//   "active"          No arguments. Raises and activates every titled top-level window. No reply.
//
// Response (bridge to client): {"data":{"data":<code>,"type":"response"},"type":"data"}, compact.
//
// Diagnostic lines (standard output with "debug"): every received piece; "response: <code>";
// "active: <title>"; "parameter not all"; "parameter format error"; "unknown type: <type>";
// "not a command"; "message longer than 1 MiB dropped".
#include "ClassInSDK.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

class IpcServer;

class Widget : public QWidget {
  Q_OBJECT

public:
  // Creates the server (not yet listening) and filters the window activation of the whole
  // application; needs the application object to exist.
  explicit Widget(QWidget* parent = nullptr);

  IpcServer* Server() const { return m_server; }

protected:
  // Retitles and raises every window that becomes active, once per activated object.
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void OnMessage(const QByteArray& message);
  void HandleConfig(const QString& data);
  void HandleOpenClassroom(const QString& data);
  void HandleCloseClassroom(const QString& data);
  void HandleActive();
  void OnOpenResult(int32_t code);
  void SendResponse(int32_t code);

  IpcServer* m_server = nullptr;
  // Compared only; a QPointer, so that a new object at a freed address is not taken for it.
  QPointer<QObject> m_lastActivated;
  SdkSettings m_settings;
};
