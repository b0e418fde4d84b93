/*
 * Loads the plugin library with dlopen on the first call of Plugin() and resolves its exports into
 * typed pointers, keeping the result for the rest of the process. Failures are gathered as text in
 * the error field, which has to be empty before any pointer is called.
 */
#include "CinevoPlugin.h"

#include "ChildProcess.h"

#include <dlfcn.h>

namespace cinevotest {

namespace {

template <typename Fn>
void Resolve(void* library, const char* name, Fn& fn, std::string& error) {
  // Errors are appended, so one run names each export that is missing.
  fn = reinterpret_cast<Fn>(dlsym(library, name));
  if (!fn)
    error += std::string(" missing ") + name;
}

CinevoPlugin Load() {
  CinevoPlugin plugin;
  std::string path = (testsupport::BinDir() / "plugins" / "MediaPlayer" / "libCinevo.so").string();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    plugin.error = dlerror();
    return plugin;
  }
  Resolve(library, "CreateMediaPlayer", plugin.createPlayer, plugin.error);
  Resolve(library, "ReleaseMediaPlayer", plugin.releasePlayer, plugin.error);
  Resolve(library, "CreateMediaCtrl", plugin.createCtrl, plugin.error);
  Resolve(library, "ReleaseMediaCtrl", plugin.releaseCtrl, plugin.error);
  return plugin;
}

}  // namespace

const CinevoPlugin& Plugin() {
  static const CinevoPlugin plugin = Load();
  return plugin;
}

}  // namespace cinevotest
