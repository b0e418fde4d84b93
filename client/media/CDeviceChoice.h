#pragma once
// The student's camera, microphone and bandwidth for interacting with the teacher: the
// device lists of the last device test and the chosen indices, kept in the settings
// ("Camera", "Mic", "Bandwidth"). Lives as long as the classroom window; the device test
// dialog works on it while it is open.
#include "CaptureDevice.h"

#include <functional>
#include <string>
#include <vector>

class CDeviceChoice {
public:
  CDeviceChoice();

  // Reads the settings again (dropping unsaved choices).
  void Load();
  void Save() const;
  // Lists the devices anew; called each time the device test opens.
  void Enumerate();

  // Makes the named devices (exact card name / description) the chosen ones and saves
  // them; false, changing nothing, unless both are in the lists of the last opening.
  bool SelectDevicesByName(const std::string& camera, const std::string& microphone);

  const std::vector<CaptureDevice>& Cameras() const { return m_cameras; }
  const std::vector<CaptureDevice>& Microphones() const { return m_microphones; }
  int camera = 0;
  int microphone = 0;
  int bandwidth = 0;  // 0 thin, 1 medium, 2 thick

  // Device sources; tests put in a machine of their own.
  std::function<std::vector<CaptureDevice>()> listCameras;
  std::function<std::vector<CaptureDevice>()> listMicrophones;

private:
  std::vector<CaptureDevice> m_cameras;
  std::vector<CaptureDevice> m_microphones;
};
