/*
 * Gates raw writes to standard output behind one static flag that nothing here switches off again.
 */
#include "Console.h"

#include <cstdio>

bool Console::s_enabled = false;

void Console::Enable() {
  s_enabled = true;
}

void Console::Write(const QByteArray& text) {
  if (!s_enabled)
    return;
  std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
  std::fflush(stdout);
}
