#!/usr/bin/env bash
# Installs the Debian 12 packages Lumitap needs for the jobs named:
#   build  building and running it (always included)
#   demo   the headless demo on a virtual display, for machines without one
#   windows  the Windows build (scripts/build-windows.sh): mingw-w64, Qt's host
#          tools and what fetches Qt's source, NSIS, and Wine to run the result
#   test   the tests, the benchmarks and the package build (includes demo and windows)
# Does nothing when all packages are present; runs apt-get update only when one is missing.
#   scripts/install-deps.sh [build] [demo] [windows] [test]
set -euo pipefail

build=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-qpa-plugins libqt6svg6 fonts-dejavu-core
  libsdl2-dev libpulse-dev libx11-dev libxtst-dev
  # The input extension: the keyboard's name in the key map's report.
  libxi-dev
  # The key map's captions from the keyboard layout.
  libxkbcommon-dev libxkbcommon-x11-dev
  # Wayland: the shortcut lock's protocol code and Qt's Wayland plugin.
  libwayland-dev wayland-protocols qt6-base-private-dev qt6-wayland-dev qt6-wayland
)
demo=(
  xvfb xdotool imagemagick python3
)
windows=(
  g++-mingw-w64-x86-64-posix ninja-build ccache qt6-base-dev-tools
  # apt-get source: unpacking and patching Debian's qt6-base source.
  dpkg-dev patch xz-utils
  nsis zip
  wine wine64
)
test=(
  "${demo[@]}"
  "${windows[@]}"
  libgtest-dev libgmock-dev
  x11-utils x11-apps x11-xkb-utils
  # Reading what a window copied to the clipboard.
  xclip
  # Real sound servers and their tools, for the audio tests and the benchmarks:
  # PulseAudio, and PipeWire as desktops run it (its session manager needs a session bus).
  pulseaudio pulseaudio-utils sox
  pipewire wireplumber pipewire-pulse dbus
  desktop-file-utils appstream
  clang libclang-rt-14-dev
  procps psmisc
  # The Wayland end-to-end tests: a headless compositor, keys and screenshots,
  # and xhost to let the tests' X clients into XWayland.
  sway xwayland wtype grim x11-xserver-utils
  # GNOME Shell, headless, for the GNOME end-to-end tests (it brings gdbus with it).
  gnome-shell
  # The KDE tests: KWin (about 39 MB to fetch) and the protocol of its fake input, which their key tool uses.
  kwin-wayland plasma-wayland-protocols
  # The Debian package test.
  debhelper devscripts lintian dpkg-dev fakeroot man-db
)

packages=("${build[@]}")
for job in "$@"; do
  case "$job" in
    build) ;;
    demo) packages+=("${demo[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    test) packages+=("${test[@]}") ;;
    *) echo "install-deps.sh: unknown job '$job' (build, demo, windows or test)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
# Each package once, in the order first named.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
