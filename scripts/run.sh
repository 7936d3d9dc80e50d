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
# On a Wayland desktop Lumitap runs natively (its shortcut lock needs that),
# on X11 as an X client; QT_QPA_PLATFORM, when set, chooses instead.
if [ -n "${WAYLAND_DISPLAY:-}" ] || [ -n "${DISPLAY:-}" ]; then
    exec "${BUILD_DIR:-build}/lumitap" "$@"
fi
exec bash scripts/demo.sh
