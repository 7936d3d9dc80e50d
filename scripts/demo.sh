#!/usr/bin/env bash
# Runs Lumitap on a virtual display and saves a screenshot of it.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-$(mktemp -d /tmp/lumitap-demo.XXXXXX)}
mkdir -p "$out"
export XDG_CONFIG_HOME="$out/config"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/audio.raw"
Xvfb :97 -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $lumitap $xvfb 2>/dev/null || true' EXIT
export DISPLAY=:97
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
build/lumitap &
lumitap=$!
for _ in $(seq 100); do xdotool search --name "^Lumitap 1.3$" >/dev/null 2>&1 && break; sleep 0.1; done
sleep 0.5
import -window root "$out/window.png"
echo "Screenshots and audio are in $out"
