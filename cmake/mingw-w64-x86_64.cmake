# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 GCC. The -posix compilers:
# the win32 thread model has no std::thread or std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers only from the MinGW sysroot and the folders named in
# CMAKE_PREFIX_PATH (the SDL2 and GoogleTest built for Windows). Packages BOTH: with ONLY,
# a freshly built SDL2 under CMAKE_PREFIX_PATH is passed over.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Every executable self-contained: libstdc++, libgcc and winpthreads linked in, so
# nothing but Windows' own DLLs is needed beside it (under Wine as on Windows). No link
# time in the PE header: two builds of one commit give the same .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")

# Tests built here run under Wine, in a Wine prefix of the build folder's own, without
# Wine's debug chatter and without its offer to install Mono and Gecko.
find_program(WINE_EXECUTABLE wine)
if(WINE_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=d"
      "${WINE_EXECUTABLE}")
endif()

# Test executables are listed when CTest runs them, not after linking: building needs
# no Wine at all.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
