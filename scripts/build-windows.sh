#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64: build-win/kestrome.exe and
# build-win/kestrome-convert.exe, with the Qt and run-time DLLs and the platform plugin beside
# them, and the layers module kestrome-layers.dll with GDAL's DLLs, PROJ's database (proj\) and
# GDAL's data (gdal-data\). Qt and GDAL for MinGW come prebuilt (KESTROME_QT_MINGW and
# KESTROME_GDAL_MINGW name their archives) and are unpacked into build-win, never into the
# source tree.
# KESTROME_WIN_GUI_TESTS=ON also builds the window tests (scripts/test-windows.sh runs them).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/windows-env.sh

bash scripts/setup.sh
bash scripts/install-packages.sh g++-mingw-w64-x86-64-posix wine64 nsis googletest xvfb zip xauth

mkdir -p "$WIN_BUILD"
unpack() {  # FOLDER ARCHIVE_NAME GIVEN_ARCHIVE VARIABLE: the archive unpacked into build-win
    local folder=$1 name=$2 archive=$3 variable=$4
    [ -d "$folder" ] && return
    for candidate in ../shared/windows ../../shared/windows /work/shared/windows; do
        [ -n "$archive" ] && break
        [ -f "$candidate/$name" ] && archive=$candidate/$name
    done
    if [ -z "$archive" ]; then
        echo "build-windows.sh: $name not found; set $variable to it" >&2
        exit 2
    fi
    tar xf "$archive" -C "$WIN_BUILD"
}
unpack "$QT_WIN" qt6.4.2-mingw64.tar.xz "${KESTROME_QT_MINGW:-}" KESTROME_QT_MINGW
unpack "$GDAL_WIN" gdal3.6.2-mingw64.tar.xz "${KESTROME_GDAL_MINGW:-}" KESTROME_GDAL_MINGW

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$WIN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
    -DQT_WINDOWS_PREFIX="$QT_WIN" -DGDAL_WINDOWS_PREFIX="$GDAL_WIN" \
    -DCMAKE_PREFIX_PATH="$QT_WIN;$GDAL_WIN" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DEigen3_DIR=/usr/share/eigen3/cmake -DKESTROME_WITH_GDAL=ON -DKESTROME_BUILD_BENCH=OFF \
    -DKESTROME_WINDOWS_GUI_TESTS="${KESTROME_WIN_GUI_TESTS:-OFF}" \
    "${launcher[@]}" >/dev/null
nice cmake --build "$WIN_BUILD" -j "${KESTROME_JOBS:-2}"

# What the programs need beside them.
for dll in Qt6Core Qt6Gui Qt6Widgets Qt6Test; do cp -u "$QT_WIN/bin/$dll.dll" "$WIN_BUILD/"; done
mkdir -p "$WIN_BUILD/platforms" "$WIN_BUILD/styles" "$WIN_BUILD/imageformats"
cp -u "$QT_WIN"/plugins/platforms/{qwindows,qoffscreen}.dll "$WIN_BUILD/platforms/"
cp -u "$QT_WIN"/plugins/styles/qwindowsvistastyle.dll "$WIN_BUILD/styles/" 2>/dev/null || true
cp -u "$QT_WIN"/plugins/imageformats/qjpeg.dll "$WIN_BUILD/imageformats/"  # the About page's logo
for dll in /usr/lib/gcc/x86_64-w64-mingw32/*-posix/{libstdc++-6,libgcc_s_seh-1,libquadmath-0}.dll \
           /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll; do
    cp -u "$dll" "$WIN_BUILD/"
done
# The layers module's: GDAL and what it imports (built with the same compiler, so the run-time
# DLLs above serve it too), PROJ's database and GDAL's data, found beside the module.
[ -f "$WIN_BUILD/kestrome-layers.dll" ] ||
    { echo "build-windows.sh: kestrome-layers.dll was not built (GDAL not found?)" >&2; exit 1; }
for dll in $GDAL_WIN_DLLS; do cp -u "$GDAL_WIN/bin/$dll" "$WIN_BUILD/"; done
mkdir -p "$WIN_BUILD/proj" "$WIN_BUILD/gdal-data"
cp -ru "$GDAL_WIN/share/proj/." "$WIN_BUILD/proj/"
cp -ru "$GDAL_WIN/share/gdal/." "$WIN_BUILD/gdal-data/"
echo "Built $WIN_BUILD/kestrome.exe and $WIN_BUILD/kestrome-convert.exe"
