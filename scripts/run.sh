#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumitap. Without a display it
# runs the demo on a virtual one instead. Only the demo's tools come on top of
# what building and running need: never a sound server or test tools.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    bash scripts/install-deps.sh build
else
    bash scripts/install-deps.sh build demo
fi
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ]; then
    # On a Wayland desktop, through XWayland: the shortcut lock and the key echo need X11.
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-xcb}
    exec "${BUILD_DIR:-build}/lumitap" "$@"
fi
if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "No X display (XWayland) found: running on Wayland without the shortcut lock." >&2
    exec "${BUILD_DIR:-build}/lumitap" "$@"
fi
exec bash scripts/demo.sh
