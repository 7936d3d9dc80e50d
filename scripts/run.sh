#!/usr/bin/env bash
# Installs what is missing, builds, and starts Lumitap. Without a display it
# runs the demo on a virtual one instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/lumitap
fi
exec bash scripts/demo.sh
