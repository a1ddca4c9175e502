#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine: installs what is missing, builds, and
# then runs the program or the tests.
#
#   ./dev.sh run          build and start colour_pattern
#   ./dev.sh test [ARGS]  build and run every test (ARGS go to ctest, e.g. -R Frame)
#   ./dev.sh sanitizers   every test again under ASan+UBSan, then under TSan
#   ./dev.sh fuzz [SECS]  the number-entry fuzzer for SECS seconds (default 60)
#   ./dev.sh bench        the benchmarks and the end-to-end speed figures
#   ./dev.sh web [serve [--port N] | build | test | figures | screenshot]
#                         build the web page into build-web/page/ and serve it on
#                         127.0.0.1:8080 (or port N); or only build it; or run its unit tests under
#                         node and its browser tests in headless Chromium; or measure
#                         it; or remake docs/colour-pattern-web.png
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

# The web page's build and tests: the browser only for the tests.
web_packages=(emscripten nodejs cmake make gzip console-data)
web_test_packages=("${web_packages[@]}" chromium googletest)

# install_missing [PACKAGE...]: the given packages, by default those of the desktop build.
install_missing() {
  local wanted=("$@") missing=()
  [ ${#wanted[@]} -eq 0 ] && wanted=("${packages[@]}")
  for p in "${wanted[@]}"; do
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

# The page, built with emscripten into build-web/ (build-web/page/ is the page).
build_web() {
  # emscripten's JavaScript tools find their node modules (acorn) here.
  export NODE_PATH=/usr/share/nodejs
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCOLOUR_PATTERN_WERROR=ON \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
  cmake --build build-web -j "$jobs"
}

# Chromium and puppeteer-core for the browser tests, the figures and the screenshot;
# the expected screens come from the desktop build's picture code.
prepare_browser_tests() {
  install_missing "${packages[@]}" "${web_test_packages[@]}"
  # A node from elsewhere brings its own npm, which Debian's npm package conflicts with.
  command -v npm >/dev/null || install_missing npm
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCOLOUR_PATTERN_WERROR=ON
  cmake --build build -j "$jobs" --target web_expected_screens
  build_web
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  export COLOUR_PATTERN_PAGE=$PWD/build-web/page COLOUR_PATTERN_EXPECTED=$PWD/build/tests/web/expected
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
  web)
    case "${1:-serve}" in
      serve)
        install_missing "${web_packages[@]}"
        build_web
        exec node screen/web/serve.mjs "${@:2}" build-web/page
        ;;
      build)
        install_missing "${web_packages[@]}"
        build_web
        ;;
      test)
        prepare_browser_tests
        run_tests build-web
        node --test tests/web/
        ;;
      figures)
        prepare_browser_tests
        node tests/web/figures.mjs
        ;;
      screenshot)
        prepare_browser_tests
        node tests/web/screenshot.mjs docs/colour-pattern-web.png
        ;;
      *)
        echo "usage: $0 web [serve | build | test | figures | screenshot]" >&2
        exit 2
        ;;
    esac
    ;;
  *)
    echo "usage: $0 run | test [ctest args] | sanitizers | fuzz [seconds] | bench | web [serve|build|test|figures|screenshot]" >&2
    exit 2
    ;;
esac
