// libFuzzer target: any message after framing through the bridge's JSON dispatch, with
// the SDK stand-in behind it.
#include "IpcServer.h"
#include "Widget.h"

#include <QApplication>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

// Font and platform libraries keep process-wide caches that are never freed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libQt5\n"; }

namespace {

QApplication* g_app = nullptr;
Widget* g_widget = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("CLASSINSDK_RECORD_FILE", "/dev/null", 1);
  g_app = new QApplication(*argc, *argv);
  g_widget = new Widget;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  emit g_widget->Server()->ReceiveMessageSignal(QByteArray(reinterpret_cast<const char*>(bytes), static_cast<int>(size)));
  QApplication::processEvents();
  return 0;
}
