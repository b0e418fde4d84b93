/*
 * Drives a Widget inside the test process, on the offscreen platform unless the environment names
 * another. Messages bypass the socket: Send emits the server's signal, and since sender and
 * receiver share a thread, the handler has finished when Send returns. Tests that depend on
 * activation process events until the expected window is active.
 */
#include "IpcServer.h"
#include "Widget.h"

#include "WaitUntil.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

QApplication& App() {
  // Static because QApplication refers to argc and argv for as long as it lives.
  static int argc = 1;
  static char name[] = "vistrel_widget_test";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");  // real windows, no display needed
  static QApplication app(argc, argv);
  return app;
}

// Processes events until the condition holds; activation reaches widgets through the queue.
bool ProcessUntil(const std::function<bool()>& condition) {
  return testsupport::WaitUntil([&] {
    QApplication::processEvents();
    return condition();
  });
}

std::unique_ptr<QWidget> TitledWindow(const QString& title) {
  auto window = std::make_unique<QWidget>();
  window->setWindowTitle(title);
  window->resize(200, 100);
  return window;
}

class WidgetTest : public ::testing::Test {
protected:
  // The active window belongs to the application that the tests share, so it must not carry over
  // into the next one.
  void TearDown() override { QApplication::setActiveWindow(nullptr); }

  void Activate(QWidget* window) {
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(ProcessUntil([&] { return QApplication::activeWindow() == window; }));
  }
  void Send(const QByteArray& message) { emit m_widget.Server()->ReceiveMessageSignal(message); }

  QApplication& m_app = App();  // before any widget
  Widget m_widget;
};

TEST_F(WidgetTest, RetitlesAnActivatedWindowOnlyWhenAnotherWasActivatedBefore) {
  auto first = TitledWindow("first");
  auto second = TitledWindow("second");
  first->show();
  Activate(first.get());
  EXPECT_EQ(first->windowTitle().toStdString(), "Quelorin");

  first->setWindowTitle("first again");
  // Lets the same window become active a second time. It does not reset the last activated object,
  // so the title set above has to survive.
  QApplication::setActiveWindow(nullptr);
  Activate(first.get());
  EXPECT_EQ(first->windowTitle().toStdString(), "first again");

  second->show();
  Activate(second.get());
  EXPECT_EQ(second->windowTitle().toStdString(), "Quelorin");
  // By now `second` was the last one activated, so `first` counts as new and loses its own title
  // again.
  Activate(first.get());
  EXPECT_EQ(first->windowTitle().toStdString(), "Quelorin");
}

TEST_F(WidgetTest, ActiveShowsAndActivatesEveryTitledTopLevelWindow) {
  auto one = TitledWindow("one");
  auto two = TitledWindow("two");
  auto untitled = TitledWindow("");
  // No window has been shown yet, so any that is visible afterwards was shown by the command.
  Send(R"({"type":"active","data":""})");
  EXPECT_TRUE(one->isVisible());
  EXPECT_TRUE(two->isVisible());
  EXPECT_FALSE(untitled->isVisible());
  EXPECT_FALSE(m_widget.isVisible());
  ProcessUntil([&] { return QApplication::activeWindow() != nullptr; });
  const QWidget* active = QApplication::activeWindow();
  // The order of the top-level list decides which one is activated last, so either is accepted.
  EXPECT_TRUE(active == one.get() || active == two.get());
}

TEST_F(WidgetTest, OtherTypesAndBadRequestsTouchNoWindow) {
  auto hidden = TitledWindow("hidden");
  // In turn: a type in the wrong case, no "data", no "type", an array, and an object without its
  // closing brace.
  for (const char* message : {R"({"type":"Active","data":""})", R"({"type":"active"})", R"({"data":""})",
                              R"(["active"])", R"({"type":"active","data":"")"}) {
    SCOPED_TRACE(message);
    Send(message);
    EXPECT_FALSE(hidden->isVisible());
  }
  // Nested far deeper than Qt's JSON parser accepts, so the whole text is refused although its
  // "type" and "data" are in order.
  const QByteArray deep(200000, '[');
  Send(R"({"type":"active","data":"","x":)" + deep + QByteArray(200000, ']') + "}");
  EXPECT_FALSE(hidden->isVisible());
}

}  // namespace
