#pragma once
// The bridge's diagnostic lines. They go to standard output once the "debug" option has enabled
// them and are dropped otherwise, as a GUI program without a console would drop them.
#include <QByteArray>

class Console {
public:
  static void Enable();
  // Writes `text` as is and flushes, so that a reader of a pipe sees each line at once.
  static void Write(const QByteArray& text);

private:
  static bool s_enabled;
};
