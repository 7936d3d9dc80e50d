#!/usr/bin/env bash
# Builds Lumitap for 64-bit Windows on Debian: Qt for Windows first (through
# scripts/build-qt-windows.sh, which reuses its cache), then Lumitap.exe, the
# folder that runs where it is unpacked, its zip and an installer made with NSIS.
#   scripts/build-windows.sh
# Leaves in build-windows/ (or $BUILD_DIR):
#   Lumitap/                            Lumitap.exe with everything it needs
#   Lumitap-<version>-windows-x64.zip   that folder, zipped
#   Lumitap-<version>-setup.exe         the installer (per user, no administrator rights)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath -m "${BUILD_DIR:-build-windows}")
version=$(sed -n 's/^project(Lumitap VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
triple=x86_64-w64-mingw32

started=$(date +%s)
qt=$(bash scripts/build-qt-windows.sh | tail -n 1)
qt_done=$(date +%s)

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
# -O2, as the Linux build: at -O3 GCC 12 warns falsely about std::string's operator+ (-Wrestrict).
cmake -G Ninja -S . -B "$build/cmake" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw64.cmake" "${launcher[@]}" >/dev/null
cmake --build "$build/cmake" -j"$(nproc)"
built=$(date +%s)

# The folder a user unpacks: the program, the Qt libraries and plugins it
# loads, the compiler's run-time libraries, and the licences they come under.
app=$build/Lumitap
rm -rf "$app"
mkdir -p "$app/platforms" "$app/styles" "$app/licences"
cp "$build/cmake/Lumitap.exe" "$app/"
for lib in Core Gui Widgets PrintSupport; do cp "$qt/bin/Qt6$lib.dll" "$app/"; done
cp "$qt/plugins/platforms/qwindows.dll" "$app/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$app/styles/"
for lib in libstdc++-6.dll libgcc_s_seh-1.dll; do cp "$("$triple-g++-posix" -print-file-name="$lib")" "$app/"; done
cp "/usr/$triple/lib/libwinpthread-1.dll" "$app/"
find "$app" -name '*.exe' -o -name '*.dll' | xargs "$triple-strip" --strip-unneeded
cp /usr/share/doc/libqt6core6/copyright "$app/licences/Qt-copyright.txt"
cp /usr/share/common-licenses/LGPL-3 "$app/licences/LGPL-3.txt"
cp /usr/share/common-licenses/GPL-3 "$app/licences/GPL-3.txt"
cp /usr/share/common-licenses/GPL-2 "$app/licences/GPL-2.txt"
cp scripts/qt-windows/*.patch "$app/licences/"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$app/licences/GCC-runtime-copyright.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$app/licences/mingw-w64-copyright.txt"
cat >"$app/licences/README.txt" <<EOF
Lumitap $version for Windows uses Qt 6.4.2 (Core, Gui, Widgets, PrintSupport and
their Windows plugins) under the GNU Lesser General Public License version 3
(LGPL-3.txt; see Qt-copyright.txt for every part and its licence). The Qt
libraries here were built unchanged from Debian's qt6-base 6.4.2 source package
(qt6-base_6.4.2+dfsg), with Debian's patches and the one patch in this folder.
You may replace them with your own build of the same Qt version.

libstdc++-6.dll and libgcc_s_seh-1.dll are GCC's run-time libraries (GPL-3 with
the GCC Runtime Library Exception, GCC-runtime-copyright.txt);
libwinpthread-1.dll is mingw-w64's (mingw-w64-copyright.txt).
EOF
(cd "$app/licences" && for f in *.txt *.patch; do sed -i 's/\r*$/\r/' "$f"; done)

rm -f "$build"/Lumitap-*-windows-x64.zip "$build"/Lumitap-*-setup.exe
(cd "$build" && zip -qr9 "Lumitap-$version-windows-x64.zip" Lumitap)
makensis -V2 -DVERSION="$version" -DAPPDIR="$app" -DICON="$PWD/resources/windows/lumitap.ico" \
  -DOUTFILE="$build/Lumitap-$version-setup.exe" resources/windows/lumitap.nsi
done_at=$(date +%s)
echo "build-windows.sh: Qt $((qt_done - started)) s, Lumitap.exe $((built - qt_done)) s," \
  "folder, zip and installer $((done_at - built)) s; in $build"
