#!/bin/bash
# Makes docs/colour-pattern-7.png: the window after "7" Return, in a private X server.
# Usage: docs/make-screenshot.sh [path/to/colour_pattern]   (run from the repository root;
# `./dev.sh screenshot` installs what it needs, builds the program and runs this)
# Needs: xvfb, xdotool, x11-apps (xwd), imagemagick (convert).
set -euo pipefail

program=${1:-build/program/colour_pattern}
out=docs/colour-pattern-7.png
[[ -x $program ]] || { echo "no program at $program" >&2; exit 1; }
missing=()
for tool in Xvfb:xvfb xdotool:xdotool xwd:x11-apps convert:imagemagick; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
[[ ${#missing[@]} -eq 0 ]] ||
  { echo "make-screenshot: missing tools; on Debian: sudo apt-get install ${missing[*]}" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid='' program_pid=''
cleanup() {
  [[ -n $program_pid ]] && kill "$program_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to fd 3 once it accepts clients.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
# Run from a Wayland desktop, the program would open its window there instead.
unset WAYLAND_DISPLAY

"$program" 2>"$work/program.log" &
program_pid=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --pid "$program_pid" --name '^Untitled$' | head -n 1) ||
  { echo "the window did not appear:" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool windowfocus --sync "$window"
xdotool type 7
xdotool key Return

# The frame is complete once the bar's first box (blue) and last box (light grey,
# columns 546..637) are painted: the stripes above are drawn before the bar.
pixel() {
  xwd -id "$window" -silent | convert xwd:- -format "%[hex:p{$1,$2}]" info: ||
    { echo "the window's pixels could not be read (xwd | convert failed)" >&2; exit 1; }
}
first='' last=''
for _ in $(seq 100); do
  first=$(pixel 0 479)
  last=$(pixel 637 479)
  [[ $first == 0000AA* && $last == AAAAAA* ]] && break
  sleep 0.1
done
[[ $first == 0000AA* && $last == AAAAAA* ]] ||
  { echo "the picture did not appear: the bar's end pixels are $first and $last" >&2; exit 1; }

xwd -id "$window" -silent | convert xwd:- "$out"
echo "wrote $out"
