# Sourced by the Windows scripts: where the Windows build and its Wine prefix live.
WIN_BUILD=${KESTROME_WIN_BUILD:-$PWD/build-win}
QT_WIN=$WIN_BUILD/qt6.4.2-mingw64
export WINEPREFIX=$WIN_BUILD/wine
export WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and Wine would ask to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
