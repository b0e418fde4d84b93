#!/bin/sh
# Resident memory of a classroom-sized toolkit window on a private Xvfb: first with Qt's
# GLX integration forced on (how the toolkit started before it chose none), then with the
# toolkit's own choice. Usage: bench/toolkit_window/toolkit_window_rss.sh [build folder [snapshot.png]]
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
program="$build/bench/toolkit_window_rss"
[ -x "$program" ] || { echo "build $program first (cmake --build $build --target toolkit_window_rss)" >&2; exit 1; }
exec 3>&1
displayfile=$(mktemp)
Xvfb -displayfd 4 -screen 0 1920x1080x24 -nolisten tcp 4>"$displayfile" 2>/dev/null &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$displayfile"' EXIT
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$displayfile")" QT_QPA_PLATFORM=xcb
echo "GLX integration:  $(QT_XCB_GL_INTEGRATION=xcb_glx "$program" 2>/dev/null)"
echo "toolkit's choice: $(env -u QT_XCB_GL_INTEGRATION "$program" "$@" 2>/dev/null)"
