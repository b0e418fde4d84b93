#include "CVlcQuiet.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>

namespace {

bool DebugOutput() { return std::getenv("LUMORA_DEBUG_OUTPUT") != nullptr; }

void Write(void*, int level, const libvlc_log_t* context, const char* format, va_list args) {
  if (level < LIBVLC_WARNING || !DebugOutput())
    return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  const char* module = nullptr;
  const char* file = nullptr;
  unsigned line = 0;
  libvlc_log_get_context(context, &module, &file, &line);
  std::fprintf(stderr, "[Cinevo] libvlc %s: %s\n", module ? module : "?", text);
}

// The signature of the sound library's error handler (snd_lib_error_handler_t).
using SoundErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);

void SilentSoundError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void CVlcQuiet::Attach(libvlc_instance_t* instance) {
  if (!instance)
    return;
  libvlc_log_set(instance, &Write, nullptr);
  QuietSoundLibrary();
}

void CVlcQuiet::QuietSoundLibrary() {
  // libvlc's ALSA output prints through the library's own handler, not through libvlc's log.
  // Loaded here (and kept) so that the handler set now is the one the output finds.
  static std::once_flag once;
  std::call_once(once, [] {
    if (DebugOutput())
      return;
    void* library = dlopen("libasound.so.2", RTLD_NOW);
    if (!library)
      return;
    using SetHandler = int (*)(SoundErrorHandler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
      set(&SilentSoundError);
  });
}
