#!/usr/bin/env bash
# Shows Lumitap working on a virtual display (Xvfb): presses keys, opens the
# menu, the settings dialog and the About box, and saves screenshots and the
# recorded audio into a folder that it names at the end (or the one given).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
[ -x "$build_dir/lumitap" ] || bash scripts/build.sh
LUMITAP_BIN=${LUMITAP_BIN:-$build_dir/lumitap} exec python3 scripts/demo.py "$@"
