#include "CDesktopOverlay.h"

#include "CPaintManagerUI.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <cmath>
#include <string>

namespace {

// The compositing manager of screen n owns the selection "_NET_WM_CM_Sn".
bool X11Composites() {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  bool composites = false;
  if (!xcb_connection_has_error(connection)) {
    std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
    if (atom && atom->atom != XCB_ATOM_NONE) {
      xcb_get_selection_owner_reply_t* owner =
          xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
      composites = owner && owner->owner != XCB_WINDOW_NONE;
      free(owner);
    }
    free(atom);
  }
  xcb_disconnect(connection);
  return composites;
}

}  // namespace

bool CDesktopOverlay::IsSupported(std::string& why) {
  CPaintManagerUI::EnsureApplication();
  QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("xcb") && !X11Composites()) {
    why = "no compositing manager runs on the X11 display";
    return false;
  }
  why.clear();
  return true;
}

int CDesktopOverlay::RefreshRate() {
  CPaintManagerUI::EnsureApplication();
  QScreen* screen = QGuiApplication::primaryScreen();
  double rate = screen ? screen->refreshRate() : 0.0;
  return rate >= 1.0 ? static_cast<int>(std::lround(rate)) : 60;
}
