# Cross build for 64-bit Windows on Debian: mingw-w64's compilers with POSIX
# threads (std::thread needs them), against the Qt that
# scripts/build-qt-windows keeps in its cache, with this machine's own Qt
# tools (moc, rcc, uic) from /usr.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# KORVANE_QT_WINDOWS names the Qt install folder (a CMake or an environment
# variable); without it, the folder the script builds into.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# CMake runs this file again for every check it compiles; the folder found
# the first time reaches those runs through the environment.
if(NOT KORVANE_QT_WINDOWS)
  set(KORVANE_QT_WINDOWS "$ENV{KORVANE_QT_WINDOWS}")
endif()
if(NOT KORVANE_QT_WINDOWS)
  execute_process(
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-qt-windows --print-dir
    OUTPUT_VARIABLE KORVANE_QT_WINDOWS OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT EXISTS "${KORVANE_QT_WINDOWS}/.complete")
  message(FATAL_ERROR "No Qt for Windows in ${KORVANE_QT_WINDOWS}: "
                      "run scripts/build-qt-windows first (make windows does)")
endif()
set(ENV{KORVANE_QT_WINDOWS} "${KORVANE_QT_WINDOWS}")
set(KORVANE_QT_WINDOWS "${KORVANE_QT_WINDOWS}" CACHE PATH "Qt for Windows (scripts/build-qt-windows)")

# Libraries, headers and CMake packages come only from mingw-w64's own tree
# and the Qt cache; programs run here come from this machine.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KORVANE_QT_WINDOWS})
set(CMAKE_PREFIX_PATH ${KORVANE_QT_WINDOWS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Qt's build tools: the host's, of the same Qt version.
set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

# The test programs run under wine, through scripts/wine-test (CTest's
# emulator; scripts/test-windows sets up what it needs).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test)
