#pragma once
// Whether a compositing manager runs on the X display (the owner of _NET_WM_CM_S<screen>).
// Opens a connection of its own, so it works whatever the Qt platform is; false when the
// display cannot be reached.
bool IsX11CompositorRunning();
