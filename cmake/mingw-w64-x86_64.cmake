# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-building for 64-bit Windows with Debian's MinGW-w64 (the POSIX thread
# model, which std::thread and oneTBB need) against the prefix of static
# libraries that scripts/windows.sh builds. Programs built here run under Wine,
# so ctest runs the tests there.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTESSALOOM_MINGW_PREFIX=/path/to/prefix ...
#
# The prefix may also come from the environment variable of the same name.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSALOOM_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TESSALOOM_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSALOOM_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TESSALOOM_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TESSALOOM_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TESSALOOM_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

if(NOT TESSALOOM_MINGW_PREFIX AND DEFINED ENV{TESSALOOM_MINGW_PREFIX})
  set(TESSALOOM_MINGW_PREFIX "$ENV{TESSALOOM_MINGW_PREFIX}")
endif()
if(NOT TESSALOOM_MINGW_PREFIX)
  message(FATAL_ERROR "Set TESSALOOM_MINGW_PREFIX to the prefix scripts/windows.sh built")
endif()
# try_compile projects read this file again and need the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TESSALOOM_MINGW_PREFIX TESSALOOM_WINEPREFIX)

# Headers, libraries and package files only from the prefix and the
# toolchain's own sysroot; the build machine's programs stay usable.
set(CMAKE_FIND_ROOT_PATH ${TESSALOOM_MINGW_PREFIX} /usr/${TESSALOOM_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_PREFIX_PATH ${TESSALOOM_MINGW_PREFIX})

# pkg-config sees the prefix's files only, and every library is static, so
# each package's private dependencies are linked too.
set(ENV{PKG_CONFIG_LIBDIR} "${TESSALOOM_MINGW_PREFIX}/lib/pkgconfig:${TESSALOOM_MINGW_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static CACHE STRING "Arguments pkg_check_modules passes to pkg-config")

# The wxWidgets built for MSW, not the system's GTK one.
set(wxWidgets_CONFIG_EXECUTABLE ${TESSALOOM_MINGW_PREFIX}/bin/wx-config CACHE FILEPATH "")

# One self-contained executable each: no MinGW runtime DLLs to ship.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Tests run under Wine, in a Wine prefix of the build's own so they never
# touch the user's ~/.wine.
find_program(TESSALOOM_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(NOT TESSALOOM_WINEPREFIX)
  set(TESSALOOM_WINEPREFIX ${CMAKE_BINARY_DIR}/wine CACHE PATH "Wine prefix the tests run in")
endif()
if(TESSALOOM_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${TESSALOOM_WINEPREFIX} WINEDEBUG=-all ${TESSALOOM_WINE})
endif()
