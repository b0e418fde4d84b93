#pragma once
// Keeps libvlc and the sound library under it off the terminal of the program that loads the
// plugin: the plugin has no log of its own, and without a sound server every voice message
// printed a dozen lines. With LUMORA_DEBUG_OUTPUT set (the client's debugger output)
// libvlc's warnings and errors go to standard error, with their module.
#include <vlc/vlc.h>

class CVlcQuiet {
public:
  static void Attach(libvlc_instance_t* instance);

private:
  static void QuietSoundLibrary();
};
