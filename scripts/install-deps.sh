#!/usr/bin/env bash
# Installs everything Lumitap needs to build, run, test and benchmark on Debian 12.
# Does nothing when all packages are present; runs apt-get update only when one is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-qpa-plugins libqt6svg6 fonts-dejavu-core
  libsdl2-dev libx11-dev libxtst-dev libpulse-dev
  libgtest-dev libgmock-dev
  xvfb xdotool x11-utils x11-apps x11-xkb-utils imagemagick
  pulseaudio pulseaudio-utils sox
  desktop-file-utils appstream
  clang libclang-rt-14-dev
  python3 procps psmisc
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
