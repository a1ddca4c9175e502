#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs what is missing, builds, and
# then runs the program or the tests.
#
#   ./dev.sh run          build and start colour_pattern (installs only what that needs)
#   ./dev.sh test [ARGS]  build and run every test (ARGS go to ctest, e.g. -R Frame)
#   ./dev.sh sanitizers   every test again under ASan+UBSan, then under TSan
#   ./dev.sh fuzz [SECS]  the number-entry fuzzer for SECS seconds (default 60)
#   ./dev.sh bench        the benchmarks and the end-to-end speed figures
#   ./dev.sh package      the Debian package colour-pattern_<version>_<arch>.deb in build-package/
#
# JOBS=N limits the parallel build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the program needs; everything else comes with the command
# that uses it.
run_packages=(g++ cmake make gzip libsdl2-dev console-data)
test_packages=(
  "${run_packages[@]}"
  libx11-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xdotool
)
fuzz_packages=("${run_packages[@]}" clang libclang-rt-14-dev)
package_packages=(
  "${run_packages[@]}"
  libpng-dev dpkg-dev file
  lintian desktop-file-utils appstream
  xvfb x11-utils xdotool man-db
)

# install_missing PACKAGE...
install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}

# configure DIR [cmake options...]
configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCOLOUR_PATTERN_WERROR=ON "$@"
}

# build DIR [cmake options...]: every target, the tests and benchmarks required.
build() {
  local dir=$1
  shift
  configure "$dir" -DCOLOUR_PATTERN_REQUIRE_TESTS=ON "$@"
  cmake --build "$dir" -j "$jobs"
}

run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

command=${1:-run}
[ $# -gt 0 ] && shift
case "$command" in
  run)
    install_missing "${run_packages[@]}"
    configure build -DCOLOUR_PATTERN_REQUIRE_TESTS=OFF
    cmake --build build -j "$jobs" --target colour_pattern
    exec build/program/colour_pattern
    ;;
  test)
    install_missing "${test_packages[@]}"
    build build
    run_tests build "$@"
    ;;
  sanitizers)
    install_missing "${test_packages[@]}"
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
    install_missing "${fuzz_packages[@]}"
    fuzz/run.sh "${1:-60}"
    ;;
  bench)
    install_missing "${test_packages[@]}"
    build build
    bench/measure_window.sh build
    ;;
  package)
    install_missing "${package_packages[@]}"
    # Debian's hardening flags, as a Debian build of the package would use them.
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    configure build-package -DBUILD_TESTING=OFF -DCOLOUR_PATTERN_REQUIRE_ICONS=ON \
      "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
      "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
    cmake --build build-package -j "$jobs"
    rm -f build-package/colour-pattern_*.deb
    (cd build-package && cpack -G DEB)
    ls build-package/colour-pattern_*.deb
    ;;
  *)
    echo "usage: $0 run | test [ctest args] | sanitizers | fuzz [seconds] | bench | package" >&2
    exit 2
    ;;
esac
