/*
 * Looks up the owner of the screen's compositor selection in two round trips, one for the atom and
 * one for its owner, and closes the connection on every path.
 */
#include "detail/X11Compositor.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

bool IsX11CompositorRunning() {
  int screen = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen);
  // xcb_connect returns an object even on failure, and that too must be disconnected.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return false;
  }
  std::string name = "_NET_WM_CM_S" + std::to_string(screen);
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  bool running = false;
  if (atom) {
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    running = owner && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
  }
  xcb_disconnect(connection);
  return running;
}
