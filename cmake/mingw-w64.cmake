# Cross-building the Windows programs on Debian with MinGW-w64 (POSIX threads, x87 80-bit long
# double as on Linux). QT_WINDOWS_PREFIX names the unpacked Qt for MinGW; the host tools (moc,
# rcc, uic) come from Debian's qt6-base-dev of the same version; GDAL_WINDOWS_PREFIX names the
# unpacked GDAL for MinGW (GDAL, PROJ, sqlite and expat).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QT_WINDOWS_PREFIX} ${GDAL_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Programs and tests run under Wine on the build machine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
