#pragma once
// The cameras: the V4L2 devices "video<n>" in `deviceFolder` that capture video, by their
// card names, in the order of n. Metadata nodes of the same camera are left out.
#include "CaptureDevice.h"

#include <string>
#include <vector>

std::vector<CaptureDevice> ListCameras(const std::string& deviceFolder = "/dev");
