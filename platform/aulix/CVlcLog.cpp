/*
 * Routes libvlc log messages into the engine's log: Attach registers Write as the instance's log
 * callback, and Write formats each message that passes its level check.
 */
#include "CVlcLog.h"

#include "CEngineLog.h"

#include <vlc/vlc.h>

#include <cstdarg>
#include <cstdio>

namespace {

void Write(void*, int level, const libvlc_log_t* context, const char* format, va_list args) {
  if (level < LIBVLC_WARNING)
    return;
  // vsnprintf cuts a longer message to 511 characters and still terminates it.
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  const char* module = nullptr;
  const char* file = nullptr;
  unsigned line = 0;
  libvlc_log_get_context(context, &module, &file, &line);
  if (level >= LIBVLC_ERROR)
    AULIX_ERROR("libvlc", "%s: %s", module ? module : "?", text);
  else
    AULIX_WARN("libvlc", "%s: %s", module ? module : "?", text);
}

}  // namespace

void CVlcLog::Attach(libvlc_instance_t* instance) {
  if (instance)
    libvlc_log_set(instance, &Write, nullptr);
}
