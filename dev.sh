#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs what is missing, builds, and
# then runs the program or the tests.
#
#   ./dev.sh run          build and start colour_pattern
#   ./dev.sh test [ARGS]  build and run every test (ARGS go to ctest, e.g. -R Frame)
#   ./dev.sh sanitizers   every test again under ASan+UBSan, then under TSan
#   ./dev.sh fuzz [SECS]  the number-entry fuzzer for SECS seconds (default 60)
#   ./dev.sh bench        the benchmarks and the end-to-end speed figures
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
    packages+=(nlohmann-json3-dev)  # measure_figures reads the benchmarks' JSON report with it
    install_missing
    build build
    exec build/bench/measure_figures "$@"
    ;;
  *)
    echo "usage: $0 run | test [ctest args] | sanitizers | fuzz [seconds] | bench" >&2
    exit 2
    ;;
esac
