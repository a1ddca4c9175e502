#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs what is missing, builds, and
# then runs the program or the tests.
#
#   ./dev.sh run          build and start colour_pattern
#   ./dev.sh test [ARGS]  build and run every test (ARGS go to ctest, e.g. -R Frame)
#   ./dev.sh sanitizers   every test again under ASan+UBSan, then under TSan
#   ./dev.sh fuzz [SECS]  the number-entry fuzzer for SECS seconds (default 60)
#   ./dev.sh bench        the benchmarks and the end-to-end speed figures
#   ./dev.sh windows      cross-build build-windows/program/colour_pattern.exe and the
#                         zip build-windows/colour_pattern-<version>-win64.zip
#   ./dev.sh windows test the same, then its unit and end-to-end tests under Wine
set -euo pipefail
cd "$(dirname "$0")"

packages=(
  g++ cmake make pkg-config gzip
  libsdl2-dev libx11-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  console-data
  xvfb xdotool
  clang libclang-rt-14-dev
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

# build DIR [cmake options...]
build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCOLOUR_PATTERN_WERROR=ON "$@"
  cmake --build "$dir" -j "$jobs"
}

run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

# The Windows build: MinGW-w64 with posix threads, SDL2 and GoogleTest built for it
# once into build-windows/, Wine for the tests in a prefix of that folder's own.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev googletest)
windows_dir=build-windows

# apt-get source needs a deb-src entry; one is added beside the deb entries, for the
# same archive.
ensure_deb_src() {
  apt-get source --print-uris -q libsdl2 >/dev/null 2>&1 && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      "${sudo[@]}" tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  "${sudo[@]}" apt-get update -q
}

build_windows() {
  packages+=("${windows_packages[@]}")
  install_missing
  [ -f "$windows_dir/sdl2/install/lib/cmake/SDL2/SDL2Config.cmake" ] || ensure_deb_src
  JOBS=$jobs cmake/mingw-deps.sh "$windows_dir"
  build "$windows_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_PREFIX_PATH="$PWD/$windows_dir/sdl2/install;$PWD/$windows_dir/gtest/install"
  (cd "$windows_dir" && cpack -G ZIP >/dev/null)
  echo "Windows build: $windows_dir/program/colour_pattern.exe, $(ls "$windows_dir"/colour_pattern-*-win64.zip)"
}

# One Wine server for the whole run, with its services started while no test's pipes
# are there to inherit (else CTest waits for them after every test); ended on exit.
start_wine() {
  export WINEPREFIX=$PWD/$windows_dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=d"
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wineserver -p </dev/null >/dev/null 2>&1 || true
  env -u DISPLAY wineboot </dev/null >/dev/null 2>&1
}

command=${1:-run}
[ $# -gt 0 ] && shift
case "$command" in
  run)
    install_missing
    build build
    exec build/program/colour_pattern
    ;;
  test)
    install_missing
    build build
    run_tests build "$@"
    ;;
  sanitizers)
    install_missing
    # Any report fails the run: ASan and UBSan abort on the first, TSan exits non-zero.
    export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    build build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOLOUR_PATTERN_SANITIZE=address,undefined
    run_tests build-asan "$@"
    build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOLOUR_PATTERN_SANITIZE=thread
    run_tests build-tsan "$@"
    ;;
  fuzz)
    install_missing
    fuzz/run.sh "${1:-60}"
    ;;
  bench)
    install_missing
    build build
    bench/measure_window.sh build
    ;;
  windows)
    build_windows
    if [ "${1:-}" = test ]; then
      shift
      start_wine  # a first start makes the prefix: a few seconds
      run_tests "$windows_dir" "$@"
      # The end-to-end tests drive the .exe from a Linux build of the harness.
      cmake -S . -B "$windows_dir/linux-e2e" -DCMAKE_BUILD_TYPE=Release -DCOLOUR_PATTERN_WERROR=ON \
        -DE2E_WINE_PROGRAM="$PWD/$windows_dir/program/colour_pattern.exe" \
        -DE2E_WINEPREFIX="$WINEPREFIX"
      cmake --build "$windows_dir/linux-e2e" -j "$jobs" --target e2e_wine_tests
      run_tests "$windows_dir/linux-e2e" -L wine "$@"
    fi
    ;;
  *)
    echo "usage: $0 run | test [ctest args] | sanitizers | fuzz [seconds] | bench | windows [test]" >&2
    exit 2
    ;;
esac
