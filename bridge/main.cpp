// vistrel: opens and closes classrooms of the classroom SDK on request of one local IPC client.
#include "Console.h"
#include "IpcServer.h"
#include "Widget.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

namespace {

struct Options {
  QString socketName;
  bool debug = false;
};

Options ParseCommandLine(const QApplication& app) {
  QCommandLineParser parser;
  parser.addHelpOption();
  parser.addOption({{"c", "config"}, "set config", "."});
  parser.addOption({{"p", "parameter"}, "class parameters", "."});
  parser.addOption({{"d", "debug"}, "show console"});
  parser.process(app);
  return {parser.value("parameter"), parser.isSet("debug")};
}

}  // namespace

int main(int argc, char* argv[]) {
  QGuiApplication::setDesktopFileName(QStringLiteral("com.mirova.wm"));
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
  QCoreApplication::setAttribute(Qt::AA_UseOpenGLES, true);
  QApplication app(argc, argv);
  // Closing the SDK's classroom windows must not end the bridge.
  app.setQuitOnLastWindowClosed(false);

  const Options options = ParseCommandLine(app);
  if (options.debug)
    Console::Enable();

  Widget widget;
  if (!widget.Server()->listen(options.socketName)) {
    std::fprintf(stderr, "vistrel: cannot listen on \"%s\": %s\n", qUtf8Printable(options.socketName),
                 qUtf8Printable(widget.Server()->ErrorString()));
    return 1;
  }
  return app.exec();
}
