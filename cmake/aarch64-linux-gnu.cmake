# Cross-compiling for 64-bit ARM (a Raspberry Pi's Debian, every arm64 Debian) with Debian's
# cross GCC, against the arm64 libraries installed beside this machine's own
# (dpkg --add-architecture arm64: their headers and libraries sit under the multiarch
# folders /usr/include/aarch64-linux-gnu and /usr/lib/aarch64-linux-gnu).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# pkg-config reads the arm64 libraries' .pc files, never this machine's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Programs are this machine's (wayland-scanner; Xvfb, xdotool and the compositors that the
# tests drive); libraries, headers and packages are found in the multiarch folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# What is built here runs under qemu-user, with the loader that libc6:arm64 installs as
# /lib/ld-linux-aarch64.so.1. Not with -L /usr/aarch64-linux-gnu: that puts the cross
# toolchain's loader beside libc6:arm64's libraries, and threads waiting on one another
# (the key queue's wake-up, the still picture's sleep) then hang. No binfmt registration
# is needed: CTest, the build's custom commands and the end-to-end harness each start
# arm64 programs through this emulator.
find_program(QEMU_AARCH64_EXECUTABLE qemu-aarch64 DOC "qemu-user's 64-bit ARM emulator (Debian package qemu-user)")
if(QEMU_AARCH64_EXECUTABLE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QEMU_AARCH64_EXECUTABLE}")
endif()

# Test executables are listed when CTest runs them, not after linking: only the icons
# need the emulator while building.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
