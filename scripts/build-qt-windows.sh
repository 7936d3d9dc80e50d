#!/usr/bin/env bash
# Builds Qt 6.4.2 for 64-bit Windows (mingw-w64, posix threads) from Debian's own
# qt6-base source, against the host tools of the installed qt6-base-dev-tools.
# Installs it into a cache folder named after a hash of this script, its
# toolchain file and its patches, and does nothing when that folder is complete.
# Prints the folder on its last line of standard output.
#   scripts/build-qt-windows.sh
# Environment: LUMITAP_CACHE (default ~/.cache/lumitap) holds the Qt builds and
# the compiler cache Qt is built with; JOBS (default: the number of cores).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
inputs=("$here/build-qt-windows.sh" "$here"/qt-windows/*)
key=$(cat "${inputs[@]}" | sha256sum | cut -c1-12)
cache=${LUMITAP_CACHE:-$HOME/.cache/lumitap}
prefix=$cache/qt-6.4.2-mingw64-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

# The work folder is kept until the install is complete, so that a broken-off
# build goes on where it stopped.
work=$cache/qt-work-$key
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
started=$(date +%s)

# The source, through an apt setup of this script's own: the machine's sources,
# lists and caches stay as they are. The mirror is the one the machine already
# uses for bookworm's main component, from its deb822 .sources files or its
# one-line sources.list.
deb822=() oneline=()
for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && deb822+=("$f"); done
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && oneline+=("$f"); done
mirror=$(
  if [ ${#deb822[@]} -gt 0 ]; then
    awk '
      function flush() { if (suites ~ /(^| )bookworm( |$)/ && comps ~ /(^| )main( |$)/ && types ~ /deb/ && uri != "")
                           print uri, (key == "" ? "/usr/share/keyrings/debian-archive-keyring.gpg" : key)
                         types = uri = suites = comps = key = "" }
      FNR == 1 || /^[ \t]*$/ { flush() }
      /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
      /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
      /^Signed-By:/ { key = $2 }
      END { flush() }' "${deb822[@]}"
  fi
  if [ ${#oneline[@]} -gt 0 ]; then
    awk '
      $1 == "deb" { key = "/usr/share/keyrings/debian-archive-keyring.gpg"; i = 2
                    if ($2 ~ /^\[/) { for (; i <= NF; i++) { if ($i ~ /^\[?signed-by=/) { key = $i; sub(/^\[?signed-by=/, "", key); sub(/\]$/, "", key) }
                                                             if ($i ~ /\]$/) break }
                                      i++ }
                    if ($(i + 1) == "bookworm") for (j = i + 2; j <= NF; j++) if ($j == "main") { print $i, key; break } }' "${oneline[@]}"
  fi
)
mirror=${mirror%%$'\n'*}
if [ -z "$mirror" ]; then
  echo "build-qt-windows.sh: the machine's apt sources name no mirror for bookworm main" >&2
  exit 1
fi
echo "deb-src [signed-by=${mirror#* }] ${mirror%% *} bookworm main" >"$work/apt/sources.list"
apt=(apt-get -q -o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o APT::Sandbox::User=root)
src=$work/qt6-base-6.4.2+dfsg
if [ ! -f "$src/.patched" ]; then
  rm -rf "$src"
  "${apt[@]}" update >&2
  # Debian's patch series is applied on unpacking.
  (cd "$work" && "${apt[@]}" source qt6-base >&2)
  [ -d "$src" ] || { echo "build-qt-windows.sh: no qt6-base 6.4.2 source was unpacked" >&2; exit 1; }
  for p in "$here"/qt-windows/*.patch; do patch -d "$src" -p1 --forward <"$p" >&2; done
  touch "$src/.patched"
fi

# The compiler cache sits at a fixed path, so a rebuild after any change of
# this script is mostly hits.
export CCACHE_DIR=$cache/ccache-qt CCACHE_BASEDIR=$work CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=4G
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# Only what Lumitap uses: Core, Gui, Widgets, PrintSupport (and Test), the Windows
# platform plugin and the style plugin. Freetype is off, so there is no offscreen
# plugin: the widget tests run on Linux only.
cmake -G Ninja -S "$src" -B "$work/build" \
  -DCMAKE_TOOLCHAIN_FILE="$here/qt-windows/mingw64-posix.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
  -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF -DQT_USE_CCACHE=ON \
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
  -DFEATURE_testlib=ON -DFEATURE_printsupport=ON -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF -DFEATURE_pkg_config=OFF -DFEATURE_zstd=OFF -DFEATURE_glib=OFF \
  -DFEATURE_icu=OFF -DFEATURE_freetype=OFF -DFEATURE_jpeg=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_png=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
  -DFEATURE_androiddeployqt=OFF -DFEATURE_macdeployqt=OFF >&2
ninja -C "$work/build" -j"${JOBS:-$(nproc)}" >&2
rm -rf "$prefix"
ninja -C "$work/build" install >&2
touch "$prefix/.complete"
rm -rf "$work"
echo "build-qt-windows.sh: Qt built in $(($(date +%s) - started)) s" >&2
echo "$prefix"
