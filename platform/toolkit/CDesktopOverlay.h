#pragma once
// What the desktop offers a window drawn over everything else (the bullet chat overlay).
#include <string>

class CDesktopOverlay {
public:
  // Whether a topmost window can be transparent where it paints nothing and let clicks
  // through: on X11 only while a compositing manager runs. `why` says what is missing.
  static bool IsSupported(std::string& why);
  // Frames per second of the primary screen; 60 when it does not say.
  static int RefreshRate();
};
