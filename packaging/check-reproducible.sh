#!/usr/bin/env bash
# Builds the Debian packages (this machine's and the 64-bit ARM one), the Windows program
# with its zip, and the web page here, then again from a copy of the same sources in
# another folder, later and under another umask, and checks that each artefact is byte
# for byte the same; for any that is not, it shows what differs.
#
#   packaging/check-reproducible.sh [package] [arm64] [windows] [web]   (default: all four)
#
# The second builds reuse what the first installed (packages, the Windows SDL2 and
# GoogleTest) and build only the artefacts, not the tests. Exits non-zero when any differs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(package arm64 windows web)
for kind in "${kinds[@]}"; do
  case "$kind" in
    package | arm64 | windows | web) ;;
    *) echo "usage: $0 [package] [arm64] [windows] [web]" >&2; exit 2 ;;
  esac
done

# The copy has no git history to take the commit's time from: both builds get it from here
# (outside git, dev.sh takes the newest source file's time, which the copy keeps).
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && [ -e .git ] && commit_time=$(git log -1 --format=%ct 2>/dev/null); then
  export SOURCE_DATE_EPOCH=$commit_time
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A folder of another name and depth, so that a build path left in an artefact shows.
copy=$work/second/colour_pattern
mkdir -p "$copy"
# The sources as they are here, committed or not, with their file times.
if [ -e .git ]; then
  git ls-files -z --cached --others --exclude-standard | tar --null -T - --ignore-failed-read -cf -
else
  tar --exclude='./build*' --exclude=node_modules --exclude=./.git -cf - .
fi | tar -xf - -C "$copy"

# artefacts KIND: the files one build of KIND makes, relative to the checkout.
artefacts() {
  case "$1" in
    package) (cd "$2" && ls build-package/colour-pattern_*.deb) ;;
    arm64) (cd "$2" && ls build-arm64/colour-pattern_*.deb) ;;
    windows) (cd "$2" && ls build-windows/program/colour_pattern.exe build-windows/colour_pattern-*-win64.zip) ;;
    web) (cd "$2" && find build-web/page -type f | sort && echo build-web/colour_pattern.html) ;;
  esac
}

# explain A B: what differs between two builds of one file.
explain() {
  local a=$1 b=$2
  echo "  $(cmp "$a" "$b" 2>&1 | head -n 1); sizes $(stat -c %s "$a") and $(stat -c %s "$b")"
  case "$a" in
    *.deb)
      diff <(dpkg-deb -c "$a") <(dpkg-deb -c "$b") | sed 's/^/  /' || true
      mkdir -p "$work/a" "$work/b"
      dpkg-deb -R "$a" "$work/a/deb" && dpkg-deb -R "$b" "$work/b/deb"
      diff -r "$work/a/deb" "$work/b/deb" | sed 's/^/  /' || true
      ;;
    *.zip)
      diff <(cmake -E tar tvf "$a") <(cmake -E tar tvf "$b") | sed 's/^/  /' || true
      ;;
    *.exe)
      # The headers, sections and imports, each read under the file's own name.
      headers() { (cd "$(dirname "$1")" && x86_64-w64-mingw32-objdump -x "$(basename "$1")"); }
      diff <(headers "$a") <(headers "$b") | head -n 40 | sed 's/^/  /' || true
      ;;
  esac
  if command -v diffoscope >/dev/null; then diffoscope "$a" "$b" | head -n 60 | sed 's/^/  /' || true; fi
}

first_build() {
  case "$1" in
    package) ./dev.sh package ;;
    arm64) ./dev.sh arm64 ;;
    windows) ./dev.sh windows ;;
    web) ./dev.sh web build ;;
  esac
}

# The first builds, here: nothing to do where they are up to date.
for kind in "${kinds[@]}"; do
  echo "== $kind, here"
  first_build "$kind" >"$work/$kind-first.log" 2>&1 || { cat "$work/$kind-first.log" >&2; exit 1; }
done

# The second builds, in the copy. The Windows libraries are the ones built here.
if [[ " ${kinds[*]} " == *" windows "* ]]; then
  mkdir -p "$copy/build-windows"
  ln -s "$root/build-windows/sdl2" "$root/build-windows/gtest" "$copy/build-windows/"
fi
differ=0
for kind in "${kinds[@]}"; do
  echo "== $kind, again in $copy"
  # Under a umask of its own, too: a builder's umask must not show in the artefacts.
  (cd "$copy" && umask 077 && first_build "$kind") >"$work/$kind-second.log" 2>&1 ||
    { cat "$work/$kind-second.log" >&2; exit 1; }
  mapfile -t files < <(artefacts "$kind" "$root")
  mapfile -t again < <(artefacts "$kind" "$copy")
  if [ "${files[*]}" != "${again[*]}" ]; then
    echo "$kind: the builds made different files: ${files[*]} and ${again[*]}"
    differ=1
    continue
  fi
  for file in "${files[@]}"; do
    if cmp -s "$root/$file" "$copy/$file"; then
      echo "same: $file $(sha256sum <"$file" | cut -c1-16)"
    else
      echo "DIFFERS: $file"
      explain "$root/$file" "$copy/$file"
      differ=1
    fi
  done
done
[ "$differ" -eq 0 ] || { echo "check-reproducible: the builds differ" >&2; exit 1; }
echo "every artefact is the same in both builds"
