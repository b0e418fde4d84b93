// The plugin's four entry points; everything else in the library stays hidden.
#include "CCinevo.h"
#include "CVideoMediaCtrl.h"

#include <new>

CAVPlayer* CreateMediaPlayer() {
  libvlc_instance_t* engine = CCinevo::NewEngine();
  auto* player = new (std::nothrow) CCinevo(engine);
  if (!player && engine)
    libvlc_release(engine);
  return player;
}

void ReleaseMediaPlayer(CAVPlayer* player) {
  delete player;
}

MediaCtrl* CreateMediaCtrl() {
  return new (std::nothrow) CVideoMediaCtrl();
}

void ReleaseMediaCtrl(MediaCtrl* control) {
  delete control;
}
