#!/usr/bin/env bash
# One entry point for a fresh Debian 12 or 13 machine: installs what is missing, builds, and
# then runs the program or the tests.
#
#   ./dev.sh run          build and start colour_pattern (installs only what that needs)
#   ./dev.sh test [ARGS]  build and run every test (ARGS go to ctest, e.g. -R Frame)
#   ./dev.sh sanitizers   every test again under ASan+UBSan (clang), then under TSan (g++)
#   ./dev.sh fuzz [SECS]  the number-entry fuzzer for SECS seconds (default 60)
#   ./dev.sh bench [ARGS] the benchmarks and the end-to-end speed figures of the X11 window
#                         (ARGS go to measure_figures) and of the native Wayland window
#   ./dev.sh web [serve [--port N] | build | test | figures | screenshot]
#                         build the web page into build-web/page/ and serve it on
#                         127.0.0.1:8080 (or port N); or only build it; or run its unit tests under
#                         node and its browser tests in Chromium, Firefox and WebKitGTK
#                         on every kind of host; or measure it; or remake
#                         docs/colour-pattern-web.png
#   ./dev.sh lint         clang-format and clang-tidy over every source
#   ./dev.sh screenshot   remake docs/colour-pattern-7.png from the program in a private Xvfb
#   ./dev.sh package      the Debian package colour-pattern_<version>_<arch>.deb in build-package/
#   ./dev.sh windows      cross-build build-windows/program/colour_pattern.exe and the
#                         zip build-windows/colour_pattern-<version>-win64.zip
#   ./dev.sh windows test the same, then its unit and end-to-end tests under Wine
#   ./dev.sh arm64        cross-build the Debian package for 64-bit ARM (a Raspberry Pi's
#                         Debian or Raspberry Pi OS) as build-arm64/colour-pattern_<version>_arm64.deb
#   ./dev.sh arm64 test   the same, then every test of an arm64 build under qemu-user, driven
#                         by this machine's X server and compositors, and the package checked
#                         as packaging/check-package.sh checks this machine's
#   ./dev.sh packages [test]
#                         install what CI's commands need in one go, the deb-src entry too
#                         (test: only what ./dev.sh test needs)
#   ./dev.sh ahead sanitizers | web | windows | arm64
#                         build what sanitizers, web test or windows test builds, and run
#                         nothing (CI builds them beside the tests, at the lowest priority)
#
# JOBS=N limits the parallel build jobs (default: every core), TEST_JOBS=N the tests run
# at once (default: twice the cores on a machine of fewer than 8, else, and under the
# sanitizers, one per core).
set -euo pipefail
cd "$(dirname "$0")"

# What building and running the program needs; everything else comes with the command
# that uses it.
run_packages=(
  g++ cmake make gzip libsdl2-dev console-data
  pkg-config libwayland-dev wayland-protocols libxkbcommon-dev libdecor-0-dev libdrm-dev
)
test_packages=(
  "${run_packages[@]}"
  libx11-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev
  xvfb xdotool
  qemu-system-x86 busybox-static cpio kmod xz-utils zstd
  sway grim weston libdecor-0-plugin-1-cairo
  mutter dbus-daemon kwin-wayland breeze libglib2.0-bin
)
# The unversioned names follow each release's default clang (14 on Debian 12, 19 on 13);
# llvm brings llvm-symbolizer, without which the sanitizers' reports carry no lines.
fuzz_packages=("${run_packages[@]}" clang libclang-rt-dev)
sanitizer_packages=("${test_packages[@]}" clang libclang-rt-dev llvm)
lint_packages=("${test_packages[@]}" clang-format clang-tidy)
package_packages=(
  "${run_packages[@]}"
  libpng-dev dpkg-dev file
  lintian desktop-file-utils appstream
  xvfb x11-utils xdotool man-db weston
)

# The web page's build and tests: the browsers only for the tests (WebKitGTK's
# MiniBrowser comes with its WebDriver and runs in Xvfb), and Java for the Nu HTML
# checker that reads the page's markup.
web_packages=(emscripten nodejs cmake make gzip console-data)
web_test_packages=("${web_packages[@]}" chromium firefox-esr webkit2gtk-driver xvfb googletest
  default-jre-headless)

# install_missing PACKAGE...
install_missing() {
  local missing=() p
  # Each name once: the lists of several commands share most of their packages.
  for p in $(printf '%s\n' "$@" | sort -u); do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  # Another apt-get at work (an unattended upgrade, a second dev.sh) is waited for.
  local options=(-o DPkg::Lock::Timeout=300)
  # CI's throwaway machine spares dpkg the sync after every file it unpacks.
  [ "${CI:-}" != true ] || options+=(-o Dpkg::Options::=--force-unsafe-io)
  "${sudo[@]}" apt-get "${options[@]}" update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "${options[@]}" install -y -q \
    --no-install-recommends "${missing[@]}"
}

jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
# The end-to-end tests spend most of their time waiting for a window to show something:
# on a small machine twice as many run at once as there are cores, but for the sanitizers'
# builds (TEST_JOBS=N sets it).
test_jobs=${TEST_JOBS:-$((jobs < 8 ? jobs * 2 : jobs))}

# Every artefact is dated by the sources, never by the time of the build, so two builds of
# one commit are byte for byte the same: the commit's time, or outside a checkout of its
# own (an unpacked copy) the newest source file's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  { [ -e .git ] && SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null); } ||
    SOURCE_DATE_EPOCH=$(find . \( -path './build*' -o -path './.*' -o -name node_modules \) -prune -o \
      -type f -printf '%Ts\n' | sort -n | tail -n 1)
  export SOURCE_DATE_EPOCH
fi

# The Linux desktop builds: with the native Wayland window and the console screen, or an
# error saying what is missing.
desktop=(-DCOLOUR_PATTERN_REQUIRE_WAYLAND=ON -DCOLOUR_PATTERN_REQUIRE_CONSOLE=ON)

# locked DIR COMMAND...: COMMAND with DIR's build lock held, so that one build of a tree
# runs at a time: CI builds the later stages' trees while earlier stages run, and a stage
# that comes to a tree being built waits for it, then finds little or nothing left to do.
locked() {
  local dir=$1
  shift
  mkdir -p "$dir"
  (
    flock 9
    "$@"
  ) 9>"$dir/.build-lock"
}

# configure DIR [cmake options...]
configure() {
  local dir=$1 whole=()
  shift
  [ "$dir" != build ] || whole=("${build_unity[@]}")
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCOLOUR_PATTERN_WERROR=ON "${whole[@]}" "$@"
}

# build DIR [cmake options...]: every target, the tests and benchmarks required.
build() {
  locked "$1" build_unlocked "$@"
}
build_unlocked() {
  local dir=$1
  shift
  configure "$dir" -DCOLOUR_PATTERN_REQUIRE_TESTS=ON "$@"
  cmake --build "$dir" -j "$jobs"
}

# The trees that are built whole rather than edited and rebuilt (the sanitizers', the
# package's, the Windows one, the page's) compile several sources at a time, reading each
# shared header once for them: a third less compiling. build/ compiles one source at a
# time, so that an edit recompiles only its own source, but on CI's throwaway machine,
# which builds it whole once. (lint reads every source on its own in a tree of its own.)
unity=(-DCMAKE_UNITY_BUILD=ON)
build_unity=(-DCMAKE_UNITY_BUILD=OFF)
[ "${CI:-}" != true ] || build_unity=("${unity[@]}")

# build_sanitized build-asan | build-tsan: ASan+UBSan with clang, TSan with g++, so that
# every test builds and passes with both compilers; optimised as the sanitizers advise
# (-O1), with line tables for the reports.
build_sanitized() {
  local sanitized=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -DNDEBUG" "${unity[@]}")
  case "$1" in
    build-asan) sanitized+=(-DCOLOUR_PATTERN_SANITIZE=address,undefined -DCMAKE_CXX_COMPILER=clang++) ;;
    build-tsan) sanitized+=(-DCOLOUR_PATTERN_SANITIZE=thread) ;;
  esac
  build "$1" "${sanitized[@]}" "${desktop[@]}"
}

run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" "$@"
}

# The page, built with emscripten into build-web/ (build-web/page/ is the page);
# build_web ON builds the unit tests beside it, build_web OFF only the page.
build_web() {
  # emscripten's JavaScript tools find their node modules (acorn) here.
  export NODE_PATH=/usr/share/nodejs
  locked build-web build_web_unlocked "$1"
}
build_web_unlocked() {
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DCOLOUR_PATTERN_WERROR=ON "${unity[@]}" \
    "-DBUILD_TESTING=$1" "-DCOLOUR_PATTERN_REQUIRE_TESTS=$1" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$(command -v node);--no-experimental-fetch"
  cmake --build build-web -j "$jobs"
}

# The browsers and the node modules (puppeteer-core, axe-core, Lighthouse, the Nu HTML
# checker) for the browser tests, the figures and the screenshot; the expected screens
# come from the desktop build's picture code.
prepare_browser_tests() {
  install_missing "${test_packages[@]}" "${web_test_packages[@]}"
  # A node from elsewhere brings its own npm, which Debian's npm package conflicts with.
  command -v npm >/dev/null || install_missing npm
  locked build build_web_expectations
  build_web ON
  locked build-web npm_modules
  export COLOUR_PATTERN_PAGE=$PWD/build-web/page COLOUR_PATTERN_EXPECTED=$PWD/build/tests/web/expected
  export COLOUR_PATTERN_KEY_CASES=$PWD/build/tests/keyboard/page_key_cases.json
}

build_web_expectations() {
  configure build
  cmake --build build -j "$jobs" --target web_expected_screens page_key_cases
}

# The node modules as the lock file has them, installed anew only when the lock file
# changed. No package's install script runs: the checker's would download a Java runtime
# of its own when it finds none, where Debian's is the one wanted.
npm_modules() {
  [ tests/web/node_modules/.package-lock.json -nt tests/web/package-lock.json ] ||
    (cd tests/web && npm ci --no-audit --no-fund --loglevel=error --ignore-scripts)
}

# lint's trees: build-lint/ has the desktop build's compile commands one source at a time
# whatever build/ is, build-lint-batches/ those of its unity build; both the code the
# build generates, which the sources include. Nothing is compiled.
lint_tree() {
  configure build-lint -DCOLOUR_PATTERN_REQUIRE_TESTS=ON -DCMAKE_UNITY_BUILD=OFF "${desktop[@]}"
  cmake --build build-lint --target generated_code
  configure build-lint-batches -DCOLOUR_PATTERN_REQUIRE_TESTS=ON "${unity[@]}" "${desktop[@]}"
  cmake --build build-lint-batches --target generated_code
  # A batch is read under the .clang-tidy of its sources' folder, as they are (found on
  # disk, so that an unpacked copy without git has them too).
  local config
  find tests bench -name .clang-tidy | while read -r config; do
    mkdir -p "build-lint-batches/$(dirname "$config")"
    ln -sfn "$PWD/$config" "build-lint-batches/$config"
  done
}

# lint_units TREE -E|-Ev PATTERN [clang-tidy options...]: one line of clang-tidy arguments
# for each source of TREE's compile commands whose path under the checkout matches (-E) or
# does not match (-Ev) PATTERN.
lint_units() {
  local tree=$1 match=$2 pattern=$3
  shift 3
  sed -n 's|^ *"file": "\(.*\)",\{0,1\}$|\1|p' "$tree/compile_commands.json" |
    sed -n "s|^$PWD/||p" | grep "$match" "$pattern" | sort -u |
    sed "s|^|-p $tree $* |"
}

# The Windows build: MinGW-w64 with posix threads, SDL2 and GoogleTest built for it
# once into build-windows/, Wine for the tests in a prefix of that folder's own.
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev googletest zip)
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
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 update -q
}

# build_windows ON builds the unit tests beside the program, build_windows OFF only the
# program and its zip.
build_windows() {
  install_missing "${run_packages[@]}" "${windows_packages[@]}"
  [ -f "$windows_dir/sdl2/install/lib/cmake/SDL2/SDL2Config.cmake" ] || ensure_deb_src
  locked "$windows_dir" build_windows_unlocked "$@"
}
build_windows_unlocked() {
  JOBS=$jobs cmake/mingw-deps.sh "$windows_dir"
  configure "$windows_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "${unity[@]}" \
    -DCMAKE_PREFIX_PATH="$PWD/$windows_dir/sdl2/install;$PWD/$windows_dir/gtest/install" \
    "-DBUILD_TESTING=$1" "-DCOLOUR_PATTERN_REQUIRE_TESTS=$1"
  cmake --build "$windows_dir" -j "$jobs"
  # The zip of what the install puts in place, its names in order and its times the
  # sources', without the extra fields that carry owners.
  local version stage zip
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$windows_dir/CMakeCache.txt")
  stage=$windows_dir/zip-stage
  zip=$PWD/$windows_dir/colour_pattern-$version-win64.zip
  rm -rf "$stage" "$zip"
  cmake --install "$windows_dir" --prefix "$stage" >/dev/null
  find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$stage" && find . -type f | LC_ALL=C sort | TZ=UTC zip -X -q -9 "$zip" -@)
  rm -rf "$stage"
  echo "Windows build: $windows_dir/program/colour_pattern.exe, $windows_dir/$(basename "$zip")"
}

build_wine_tests() {
  configure build -DCOLOUR_PATTERN_REQUIRE_TESTS=ON "${desktop[@]}" \
    -DE2E_WINE_PROGRAM="$PWD/$windows_dir/program/colour_pattern.exe" \
    -DE2E_WINEPREFIX="$WINEPREFIX"
  cmake --build build -j "$jobs" --target e2e_wine_tests
}

# One Wine server for the whole run, with its services started while no test's pipes
# are there to inherit (else CTest waits for them after every test); ended on exit.
start_wine() {
  export WINEPREFIX=$PWD/$windows_dir/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=d"
  trap 'wineserver -k 2>/dev/null || true' EXIT
  wineserver -p </dev/null >/dev/null 2>&1 || true
  env -u DISPLAY wineboot </dev/null >/dev/null 2>&1
}

# build_deb DIR [cmake options...]: the Debian package colour-pattern_<version>_<arch>.deb
# of a build in DIR without the tests, compiled with Debian's flags for the package's
# architecture (DEB_HOST_ARCH, when set, names it), and its path printed.
build_deb() {
  local dir=$1
  shift
  # The package's folders are made as the files are staged: rwxr-xr-x whatever the
  # builder's umask, so every user can read them and every build is the same.
  umask 022
  # Debian's hardening flags, as a Debian build of the package would use them.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  configure "$dir" -DBUILD_TESTING=OFF -DCOLOUR_PATTERN_REQUIRE_ICONS=ON "${desktop[@]}" "${unity[@]}" \
    "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)" "$@"
  cmake --build "$dir" -j "$jobs"
  rm -f "$dir"/colour-pattern_*.deb
  (cd "$dir" && cpack -G DEB)
  local deb tree size
  deb=$(ls "$dir"/colour-pattern_*.deb)
  # CPack counts its staging folders' own sizes into Installed-Size, and those depend on
  # the file system; dpkg-deb packs the same tree again with the size counted as
  # dpkg-gencontrol counts it (each file's KiB rounded up, 1 for each folder), its
  # members in name order and dated by SOURCE_DATE_EPOCH.
  tree=$dir/deb-tree
  rm -rf "$tree"
  dpkg-deb -R "$deb" "$tree"
  size=$(find "$tree" -mindepth 1 -path "$tree/DEBIAN" -prune -o \( -type f -printf '%s\n' -o -printf '1\n' \) |
    awk '{kib += int(($1 + 1023) / 1024)} END {print kib}')
  sed -i "s/^Installed-Size: .*/Installed-Size: $size/" "$tree/DEBIAN/control"
  dpkg-deb --root-owner-group -Zgzip -b "$tree" "$deb" >/dev/null
  rm -rf "$tree"
  echo "$deb"
}

# The 64-bit ARM build: Debian's cross compiler against the arm64 libraries, installed
# beside this machine's own (multiarch), and qemu-user to run what it builds. The
# package's tree is build-arm64/, as the amd64 one's is build-package/; the tests'
# build-arm64-tests/. The tests' tools (Xvfb, the compositors) are this machine's.
arm64_packages=(
  g++-aarch64-linux-gnu qemu-user dpkg-dev file
  libsdl2-dev:arm64 libwayland-dev:arm64 libxkbcommon-dev:arm64 libdecor-0-dev:arm64
  libdrm-dev:arm64 libpng-dev:arm64
)
arm64_test_packages=(
  "${arm64_packages[@]}"
  libx11-dev:arm64 libxtst-dev:arm64
  libgtest-dev:arm64 libgmock-dev:arm64 libbenchmark-dev:arm64
  libdecor-0-plugin-1-cairo:arm64
  qemu-system-arm
)
arm64_toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake)

# install_arm64 PACKAGE...: PACKAGE, with the arm64 architecture added to dpkg's first
# when it is missing (install_missing then reads the archive's arm64 lists).
install_arm64() {
  if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Adding the arm64 architecture to dpkg"
    "${sudo[@]}" dpkg --add-architecture arm64
  fi
  install_missing "$@"
}

# The package for arm64, with Debian's flags and dependencies for arm64.
build_arm64_deb() {
  DEB_HOST_ARCH=arm64 build_deb build-arm64 "${arm64_toolchain[@]}"
}

build_arm64_tests() {
  build build-arm64-tests "${arm64_toolchain[@]}" "${desktop[@]}" "${unity[@]}" \
    -DE2E_WINE_PROGRAM= -DE2E_WINEPREFIX=
}

command=${1:-run}
[ $# -gt 0 ] && shift
case "$command" in
  run)
    install_missing "${run_packages[@]}"
    configure build -DCOLOUR_PATTERN_REQUIRE_TESTS=OFF "${desktop[@]}"
    cmake --build build -j "$jobs" --target colour_pattern
    exec build/program/colour_pattern
    ;;
  test)
    install_missing "${test_packages[@]}"
    # Without the Windows program's end-to-end tests that ./dev.sh windows test adds here.
    build build "${desktop[@]}" -DE2E_WINE_PROGRAM= -DE2E_WINEPREFIX=
    run_tests build "$@"
    ;;
  sanitizers)
    install_missing "${sanitizer_packages[@]}"
    # Any report fails the run: ASan and UBSan abort on the first, TSan exits non-zero.
    export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
    export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
    # Under the sanitizers the program and its compositors take the cores they are given:
    # one test per core.
    test_jobs=${TEST_JOBS:-$jobs}
    build_sanitized build-asan
    run_tests build-asan "$@"
    build_sanitized build-tsan
    run_tests build-tsan "$@"
    ;;
  ahead)
    # What a later stage of CI builds, built ahead of it: that stage then finds its trees
    # built, or waits for the build under way (see locked).
    case "${1:-}" in
      sanitizers)
        install_missing "${sanitizer_packages[@]}"
        build_sanitized build-asan
        build_sanitized build-tsan
        ;;
      web) prepare_browser_tests ;;
      windows) build_windows ON ;;
      arm64)
        install_arm64 "${test_packages[@]}" "${package_packages[@]}" "${arm64_test_packages[@]}"
        build_arm64_tests
        locked build-arm64 build_arm64_deb
        ;;
      *)
        echo "usage: $0 ahead sanitizers | web | windows | arm64" >&2
        exit 2
        ;;
    esac
    ;;
  fuzz)
    install_missing "${fuzz_packages[@]}"
    fuzz/run.sh "${1:-60}"
    ;;
  bench)
    install_missing "${test_packages[@]}"
    build build "${desktop[@]}"
    # The X11 window's figures (ARGS go to measure_figures), then the native Wayland
    # window's: the worse exit code of the two.
    status=0
    build/bench/measure_figures "$@" || status=$?
    build/bench/wayland_figures || { code=$?; [ "$code" -gt "$status" ] && status=$code; }
    exit "$status"
    ;;
  web)
    case "${1:-serve}" in
      serve)
        install_missing "${web_packages[@]}"
        build_web OFF
        exec node screen/web/serve.mjs "${@:2}" build-web/page
        ;;
      build)
        install_missing "${web_packages[@]}"
        build_web OFF
        ;;
      test)
        prepare_browser_tests
        run_tests build-web
        node tests/web/run_all.mjs
        ;;
      figures)
        prepare_browser_tests
        node tests/web/figures.mjs "${@:2}"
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
  lint)
    install_missing "${lint_packages[@]}"
    # Formatting: every source as .clang-format has it.
    git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror
    # clang-tidy over every source of the desktop build. The tests and benchmarks are read
    # as their targets' unity build batches them, every other source (the program's, the
    # screen's, the tools') each on its own, so that a source that misses an include shows.
    # In a batch, gtest's and the standard library's headers are checked once instead of
    # once a source, and a check sees the calls between the sources of a target. A batch
    # is a source that includes sources, which is all the suspicious-include check would
    # say of it. One batch or source a process, the batches (the longest) first, so that
    # no core is left with a long one when the others are done.
    locked build-lint lint_tree
    { lint_units build-lint-batches -E '^build-lint-batches/(tests|bench)/.*\.cxx$' \
        --checks=-bugprone-suspicious-include
      lint_units build-lint -Ev '^(build[^/]*|tests|bench)/'
    } | xargs -P "$jobs" -L 1 clang-tidy --quiet 2>/dev/null
    echo "lint: clean"
    ;;
  screenshot)
    install_missing "${run_packages[@]}" xvfb xdotool x11-apps imagemagick
    configure build -DCOLOUR_PATTERN_REQUIRE_TESTS=OFF
    cmake --build build -j "$jobs" --target colour_pattern
    docs/make-screenshot.sh build/program/colour_pattern
    ;;
  package)
    install_missing "${package_packages[@]}"
    build_deb build-package
    ;;
  packages)
    # `packages test`: only what ./dev.sh test needs, so that CI can start the tests while
    # the rest comes in.
    if [ "${1:-}" = test ]; then
      install_missing "${test_packages[@]}"
      exit 0
    fi
    # One apt transaction instead of one a command; npm only beside Debian's node.
    npm=()
    command -v npm >/dev/null || npm=(npm)
    ensure_deb_src
    install_arm64 "${sanitizer_packages[@]}" "${fuzz_packages[@]}" "${lint_packages[@]}" \
      "${package_packages[@]}" "${web_test_packages[@]}" "${windows_packages[@]}" "${npm[@]}" \
      "${arm64_test_packages[@]}"
    ;;
  windows)
    if [ "${1:-}" != test ]; then
      build_windows OFF
    else
      shift
      build_windows ON
      start_wine  # a first start makes the prefix: a few seconds
      run_tests "$windows_dir" "$@"
      # The end-to-end tests drive the .exe from the desktop build's harness (build/, as
      # ./dev.sh test makes it; only the Wine test's own file is compiled when it is there).
      install_missing "${test_packages[@]}"
      locked build build_wine_tests
      run_tests build -L wine "$@"
    fi
    ;;
  arm64)
    if [ "${1:-}" != test ]; then
      install_arm64 "${package_packages[@]}" "${arm64_packages[@]}"
      locked build-arm64 build_arm64_deb
    else
      shift
      install_arm64 "${test_packages[@]}" "${package_packages[@]}" "${arm64_test_packages[@]}"
      build_arm64_tests
      run_tests build-arm64-tests "$@"
      # The package as a user installs it, its program run under qemu-user.
      packaging/check-package.sh arm64
    fi
    ;;
  *)
    echo "usage: $0 run | test [ctest args] | sanitizers | fuzz [seconds] | bench | lint | screenshot | package | web [serve|build|test|figures|screenshot] | windows [test] | arm64 [test] | packages [test] | ahead sanitizers|web|windows|arm64" >&2
    exit 2
    ;;
esac
