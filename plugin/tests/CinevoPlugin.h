#pragma once
// The built libCinevo.so, loaded the way the client loads it: dlopen from the program folder
// and the four exports resolved by name. Loaded once per test process and never unloaded.
#include "Cinevo.h"

#include <memory>
#include <string>

namespace cinevotest {

using PlayerPtr = std::unique_ptr<CAVPlayer, ReleaseMediaPlayerFn>;
using ControlPtr = std::unique_ptr<MediaCtrl, ReleaseMediaCtrlFn>;

struct CinevoPlugin {
  std::string error;  // empty when the plugin and all four exports were found
  CreateMediaPlayerFn createPlayer = nullptr;
  ReleaseMediaPlayerFn releasePlayer = nullptr;
  CreateMediaCtrlFn createCtrl = nullptr;
  ReleaseMediaCtrlFn releaseCtrl = nullptr;

  PlayerPtr NewPlayer() const { return PlayerPtr(createPlayer(), releasePlayer); }
  ControlPtr NewControl() const { return ControlPtr(createCtrl(), releaseCtrl); }
};

const CinevoPlugin& Plugin();

}  // namespace cinevotest
