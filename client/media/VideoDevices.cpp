/*
 * Finds cameras by scanning a folder for numbered video nodes, sorting them and asking each one
 * over V4L2 for its card name. A node that cannot be opened or does not capture gives an empty
 * name and is dropped, so it does not end the listing.
 */
#include "VideoDevices.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

constexpr char kPrefix[] = "video";

// The card name of a capture device; empty for anything else.
std::string CaptureCardName(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return {};
  v4l2_capability caps{};
  std::string name;
  if (::ioctl(fd, VIDIOC_QUERYCAP, &caps) == 0) {
    // `capabilities` describes the whole physical device, `device_caps` this node; a metadata node
    // would pass on its camera's capture bit.
    std::uint32_t kinds = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (kinds & V4L2_CAP_VIDEO_CAPTURE)
      name.assign(reinterpret_cast<const char*>(caps.card),
                  strnlen(reinterpret_cast<const char*>(caps.card), sizeof caps.card));
  }
  ::close(fd);
  return name;
}

}  // namespace

std::vector<CaptureDevice> ListCameras(const std::string& deviceFolder) {
  std::vector<std::pair<long, std::string>> nodes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(deviceFolder, error)) {
    std::string file = entry.path().filename().string();
    if (file.rfind(kPrefix, 0) != 0 || file.size() == sizeof kPrefix - 1)
      continue;
    char* end = nullptr;
    long number = std::strtol(file.c_str() + sizeof kPrefix - 1, &end, 10);
    // "video10" gives 10, while "video1x" stops at the x and is skipped.
    if (*end == '\0')
      nodes.emplace_back(number, entry.path().string());
  }
  // Sorted by number, video2 comes before video10.
  std::sort(nodes.begin(), nodes.end());
  std::vector<CaptureDevice> cameras;
  for (const auto& [number, path] : nodes) {
    std::string name = CaptureCardName(path);
    if (!name.empty())
      cameras.push_back({path, name});
  }
  return cameras;
}
