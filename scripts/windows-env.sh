# Sourced by the Windows scripts: where the Windows build and its Wine prefix live.
WIN_BUILD=${KESTROME_WIN_BUILD:-$PWD/build-win}
QT_WIN=$WIN_BUILD/qt6.4.2-mingw64
GDAL_WIN=$WIN_BUILD/gdal3.6.2-mingw64
# What the layers module needs beside it from GDAL's archive.
GDAL_WIN_DLLS="libgdal-32.dll libproj_9_1.dll sqlite3.dll libexpat-1.dll"
export WINEPREFIX=$WIN_BUILD/wine
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and Wine would ask to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
