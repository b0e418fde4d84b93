#pragma once
// One capture device as the device lists offer it.
#include <string>

struct CaptureDevice {
  std::string id;    // what the engine opens: a V4L2 path or a PulseAudio source name
  std::string name;  // what the student sees: the card name or the source description
};
