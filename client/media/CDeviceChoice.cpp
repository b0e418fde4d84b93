/*
 * Keeps the chosen camera and microphone as indices into the lists that Enumerate fills, and
 * copies them with the bandwidth to and from CSettings. The lists come through two replaceable
 * functions. SelectDevicesByName searches these lists, so before the first Enumerate it finds
 * nothing.
 */
#include "CDeviceChoice.h"

#include "AudioDevices.h"
#include "CSettings.h"
#include "VideoDevices.h"

#include <algorithm>

namespace {

// Gives the first match, so of two devices with the same name the later one cannot be chosen by
// name.
int IndexOf(const std::vector<CaptureDevice>& devices, const std::string& name) {
  auto found = std::find_if(devices.begin(), devices.end(), [&](const CaptureDevice& d) { return d.name == name; });
  return found == devices.end() ? -1 : static_cast<int>(found - devices.begin());
}

}  // namespace

CDeviceChoice::CDeviceChoice()
    : listCameras([] { return ListCameras(); }), listMicrophones([] { return ListMicrophones(); }) {}

void CDeviceChoice::Load() {
  camera = CSettings::GetInt(SettingKey::Camera, 0);
  microphone = CSettings::GetInt(SettingKey::Mic, 0);
  bandwidth = CSettings::GetInt(SettingKey::Bandwidth, 0);
}

void CDeviceChoice::Save() const {
  CSettings::SetInt(SettingKey::Bandwidth, bandwidth);
  CSettings::SetInt(SettingKey::Mic, microphone);
  CSettings::SetInt(SettingKey::Camera, camera);
}

void CDeviceChoice::Enumerate() {
  m_cameras = listCameras();
  m_microphones = listMicrophones();
}

bool CDeviceChoice::SelectDevicesByName(const std::string& cameraName, const std::string& microphoneName) {
  int mic = IndexOf(m_microphones, microphoneName);
  int cam = IndexOf(m_cameras, cameraName);
  if (mic < 0 || cam < 0)
    return false;
  microphone = mic;
  camera = cam;
  // Save writes the bandwidth too, so an unsaved change to it is stored here as well.
  Save();
  return true;
}
