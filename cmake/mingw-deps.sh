#!/usr/bin/env bash
# Builds the libraries the Windows build links, once, into DIR (default build-windows):
#   DIR/sdl2/install    SDL2, static, from Debian's source package (apt-get source)
#   DIR/gtest/install   GoogleTest from Debian's /usr/src/googletest
# Each is skipped when its install is already there. Needs a deb-src entry for apt
# (dev.sh windows adds one).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "${1:-$root/build-windows}")
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
toolchain=$root/cmake/mingw-w64-x86_64.cmake

sdl=$dir/sdl2
if [ ! -f "$sdl/install/lib/cmake/SDL2/SDL2Config.cmake" ]; then
  rm -rf "$sdl"
  mkdir -p "$sdl"
  (cd "$sdl" && apt-get source -q --download-only libsdl2 >/dev/null)
  dpkg-source -q -x --skip-debianization "$sdl"/libsdl2_*.dsc "$sdl/src" >/dev/null
  # Only what a window with a software surface and a keyboard needs: no audio, joystick,
  # haptic, sensor or GPU renderer code is compiled or linked. Optimised for size: the
  # program draws every pixel itself, SDL only opens the window, passes the keys and shows
  # the surface; a quarter less compiling than -O3, and a smaller program.
  cmake -S "$sdl/src" -B "$sdl/build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$sdl/install" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
    -DSDL_POWER=OFF -DSDL_RENDER=OFF -DSDL_VULKAN=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF \
    -DSDL_DIRECTX=OFF -DSDL_RENDER_D3D=OFF -DSDL_WASAPI=OFF >/dev/null
  cmake --build "$sdl/build" -j "$jobs" >/dev/null
  cmake --install "$sdl/build" >/dev/null
  rm -rf "$sdl/build" "$sdl/src" "$sdl"/libsdl2_*
  echo "SDL2 for Windows: $sdl/install"
fi

gtest=$dir/gtest
if [ ! -f "$gtest/install/lib/cmake/GTest/GTestConfig.cmake" ]; then
  rm -rf "$gtest"
  cmake -S /usr/src/googletest -B "$gtest/build" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest/install" -DBUILD_GMOCK=OFF \
    -DCMAKE_EXE_LINKER_FLAGS="-static" >/dev/null
  cmake --build "$gtest/build" -j "$jobs" >/dev/null
  cmake --install "$gtest/build" >/dev/null
  rm -rf "$gtest/build"
  echo "GoogleTest for Windows: $gtest/install"
fi
