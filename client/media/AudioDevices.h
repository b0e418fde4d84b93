#pragma once
// The microphones: the PulseAudio sources that are not monitors of a playback device,
// ordered by source name so that a saved index keeps meaning the same device across runs.
// Empty when there is no sound server.
#include "CaptureDevice.h"

#include <vector>

std::vector<CaptureDevice> ListMicrophones();
