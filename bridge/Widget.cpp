/*
 * Turns each message from the server's signal into a call of the SDK or an action on windows. JSON
 * is parsed twice, once for the message itself and once for the text in "data". Config values
 * gather in m_settings from message to message, while result codes of an opened classroom return
 * through the application's event queue and leave through SendResponse. Apart from that, an event
 * filter on the application handles windows as they become active.
 */
#include "Widget.h"

#include "Console.h"
#include "IpcServer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>

#include <optional>

namespace {

const QString kActivatedTitle = QStringLiteral("Quelorin");
constexpr int32_t kDefaultOpenType = 2;
constexpr int32_t kArgumentsMissing = -1;

// The "data" text parsed as an object; nothing when it is not one.
std::optional<QJsonObject> Arguments(const QString& data) {
  const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8());
  if (!document.isObject())
    return std::nullopt;
  return document.object();
}

// Decimal digits in a JSON string; 0 for any other form, an empty text or an overflow.
uint64_t ReadId(const QJsonValue& value) {
  const QString text = value.toString();
  // The conversion below skips surrounding spaces, so " 3" would pass as 3 without this check.
  // Digits alone are not enough either: 18446744073709551616 is one more than 64 bits hold, so ok
  // becomes false.
  for (QChar c : text)
    if (c < '0' || c > '9')
      return 0;
  bool ok = false;
  const qulonglong id = text.toULongLong(&ok);
  return ok ? id : 0;
}

// An absent key leaves the field alone, but a present one overwrites it in any case: 2.5 or "4"
// stores 0 instead of keeping the old value.
void UpdateInt(const QJsonObject& args, const char* key, int32_t& field) {
  if (args.contains(key))
    field = args.value(key).toInt(0);
}

void UpdateBool(const QJsonObject& args, const char* key, bool& field) {
  if (args.contains(key))
    field = args.value(key).toBool(false);
}

// What making a window topmost and at once not topmost again achieves: it comes to the front.
void RaiseAndActivate(QWidget* window) {
  window->raise();
  window->activateWindow();
}

}  // namespace

Widget::Widget(QWidget* parent) : QWidget(parent), m_server(new IpcServer(this)) {
  connect(m_server, &IpcServer::ReceiveMessageSignal, this, &Widget::OnMessage);
  qApp->installEventFilter(this);
}

bool Widget::eventFilter(QObject* watched, QEvent* event) {
  // A repeated activation of the same object passes through, so a title set since the first one
  // stays until another object has been activated in between.
  if (event->type() != QEvent::WindowActivate || watched == m_lastActivated)
    return QWidget::eventFilter(watched, event);
  // The window handled is the application's active one, not `watched`. Without one the event stops
  // here and m_lastActivated keeps its value, so a later activation of the same object is still
  // handled.
  QWidget* window = QApplication::activeWindow();
  if (!window)
    return true;
  // Set before the calls below, so that an activation they cause for the same object is not
  // handled again.
  m_lastActivated = watched;
  window->setFocus(Qt::OtherFocusReason);
  window->setWindowIcon(QIcon());
  window->setWindowTitle(kActivatedTitle);
  RaiseAndActivate(window);
  return true;
}

void Widget::OnMessage(const QByteArray& message) {
  const QJsonDocument document = QJsonDocument::fromJson(message);
  const QJsonObject request = document.object();
  if (!document.isObject() || !request.contains("type") || !request.contains("data")) {
    Console::Write("not a command\n");
    return;
  }
  // A "type" that is not a string, such as 5, reads as an empty text and ends at the unknown type
  // line.
  const QString type = request.value("type").toString();
  const QString data = request.value("data").toString();
  if (type == "config")
    return HandleConfig(data);
  if (type == "openClassroom")
    return HandleOpenClassroom(data);
  if (type == "closeClassroom")
    return HandleCloseClassroom(data);
  if (type == "active")
    return HandleActive();
  Console::Write("unknown type: " + type.toUtf8() + '\n');
}

void Widget::HandleConfig(const QString& data) {
  if (const auto args = Arguments(data)) {
    UpdateInt(*args, "langue", m_settings.langue);
    UpdateInt(*args, "cameraMode", m_settings.cameraMode);
    UpdateInt(*args, "videoMode", m_settings.videoMode);
    UpdateInt(*args, "socketType", m_settings.socketType);
    UpdateBool(*args, "isAdaptDpi", m_settings.isAdaptDpi);
    UpdateBool(*args, "isRecordSystemSound", m_settings.isRecordSystemSound);
    UpdateBool(*args, "isRecordDesktop", m_settings.isRecordDesktop);
    if (args->contains("defaultSaveFilesPath"))
      m_settings.defaultSaveFilesPath = args->value("defaultSaveFilesPath").toString().toStdString();
  }
  // Points to the member, so the address stays the same for the widget's whole life.
  setting(&m_settings);
}

void Widget::HandleOpenClassroom(const QString& data) {
  const auto args = Arguments(data);
  if (!args) {
    Console::Write("parameter format error\n");
    return;
  }
  const std::string account = args->value("account").toString().toStdString();
  const uint64_t schoolId = ReadId(args->value("schoolId"));
  const uint64_t courseId = ReadId(args->value("courseId"));
  const uint64_t lessonId = ReadId(args->value("lessonId"));
  const int32_t type = args->value("type").toInt(kDefaultOpenType);
  // A zero id stands for missing, malformed and overflowing alike, so one check and one code cover
  // them all.
  if (account.empty() || !schoolId || !courseId || !lessonId) {
    Console::Write("parameter not all\n");
    SendResponse(kArgumentsMissing);
    return;
  }
  // The SDK may report from any thread; the socket belongs to this one, so every code is queued
  // over to the application's thread, in the order the SDK reported them.
  openClassroom(account, schoolId, courseId, lessonId, type, [target = QPointer<Widget>(this)](int32_t code) {
    // Null once the application object is gone; a code reported that late is dropped.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
      return;
    // Posted to the application object, so that `target` is tested on the thread the widget lives
    // on; a widget destroyed in the meantime just loses the code.
    QMetaObject::invokeMethod(
        app, [target, code] {
          if (target)
            target->OnOpenResult(code);
        },
        Qt::QueuedConnection);
  });
}

void Widget::HandleCloseClassroom(const QString& data) {
  const auto args = Arguments(data);
  if (!args || !args->contains("isShowEvalPage"))
    return;
  closeClassroom(args->value("isShowEvalPage").toBool(false));
}

void Widget::HandleActive() {
  // The bridge's own widget is in this list too and is passed over as long as it has no title.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->windowTitle().isEmpty())
      continue;
    QApplication::setActiveWindow(window);
    window->setFocus(Qt::OtherFocusReason);
    window->show();
    RaiseAndActivate(window);
    Console::Write("active: " + window->windowTitle().toUtf8() + '\n');
  }
}

void Widget::OnOpenResult(int32_t code) {
  Console::Write("response: " + QByteArray::number(code) + '\n');
  SendResponse(code);
}

void Widget::SendResponse(int32_t code) {
  // QJsonObject writes its keys in sorted order, which puts "data" before "type" at both levels.
  const QJsonObject inner{{"data", code}, {"type", "response"}};
  const QJsonObject response{{"data", inner}, {"type", "data"}};
  m_server->SendMessage(QJsonDocument(response).toJson(QJsonDocument::Compact));
}
