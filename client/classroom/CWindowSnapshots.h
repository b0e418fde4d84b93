#pragma once
// Pictures of a window every few seconds into a folder, for runs without a screen (the
// demo class on the offscreen platform). Asked for with LUMORA_SNAPSHOT_DIR and, for the
// period in seconds, LUMORA_SNAPSHOT_SECONDS (default 3).
#include "WinTypes.h"

#include <string>

class CWindowWnd;

class CWindowSnapshots {
public:
  static constexpr UINT kTimerId = 0x5EE;

  // Starts the window timer when the environment asks for pictures; false otherwise.
  bool StartFromEnvironment(CWindowWnd& window);
  // The window's WM_TIMER with kTimerId: writes the next "shot-NNNN.png".
  void Take(CWindowWnd& window);

private:
  std::string m_folder;
  int m_count = 0;
};
