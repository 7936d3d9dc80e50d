#!/usr/bin/env bash
# Shows Lumitap working on a virtual display (Xvfb): presses keys, opens the
# menu, the settings dialog and the About box, and saves screenshots and the
# recorded audio into a folder that it names at the end (or the one given).
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/lumitap ] || bash scripts/build.sh
exec python3 scripts/demo.py "$@"
