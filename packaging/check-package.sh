#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it: lintian, the desktop
# entry and AppStream validators, then apt-get installs it on this machine, the installed
# colour_pattern answers --help and opens its window with the count prompt in a private
# Xvfb, with the class its desktop entry names and its icon, and under a headless weston
# with the app id that is the desktop entry's file name and the metainfo's id, its manual
# page reads, and removing and purging it leaves none of its files behind.
#
#   packaging/check-package.sh [ARCH] (from anywhere; needs root or sudo for apt-get)
#
# ARCH: this machine's architecture (the default: ./dev.sh package's package), or arm64
# (./dev.sh arm64's package, installed beside this machine's libraries through multiarch,
# its program run under qemu-user).
#
# Exits non-zero at the first check that fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
started=$SECONDS

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
step() { printf '== %s (%ds)\n' "$1" $((SECONDS - started)); }
fail() { echo "check-package: $*" >&2; exit 1; }

# What builds the package, where it is, and what runs its program on this machine.
arch=${1:-$(dpkg --print-architecture)}
emulator=()
if [ "$arch" = "$(dpkg --print-architecture)" ]; then
  build=(./dev.sh package) dir=build-package
elif [ "$arch" = arm64 ]; then
  build=(./dev.sh arm64) dir=build-arm64 emulator=(qemu-aarch64)
else
  fail "no build for architecture '$arch': this machine's ($(dpkg --print-architecture)) or arm64"
fi
pkg=colour-pattern:$arch

step "building the package"
"${build[@]}"
debs=("$dir"/colour-pattern_*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, found: ${debs[*]}"
deb=$root/${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] ||
  fail "$deb is for $(dpkg-deb -f "$deb" Architecture), not $arch"
[ "$(basename "$deb")" = "colour-pattern_${version}_${arch}.deb" ] || fail "unexpected name $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$(basename "$deb"): Depends: $depends"
[[ $depends == *libsdl2-2.0-0* ]] || fail "the dependencies lack SDL: $depends"

work=$(mktemp -d)
xvfb_pid='' program_pid='' weston_pid=''
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

step "lintian"
# Errors and warnings fail; the remaining notes are shown.
lintian --fail-on error,warning --pedantic -I "$deb"

step "desktop entry and AppStream metainfo"
dpkg-deb -x "$deb" "$work/contents"
desktop-file-validate "$work"/contents/usr/share/applications/*.desktop
appstreamcli validate --no-net --pedantic "$work"/contents/usr/share/metainfo/*.metainfo.xml

step "apt-get install"
# Whichever architecture's is installed (one at a time: they share their files).
installed=$({ dpkg-query -W -f='${binary:Package}\t${Status}\n' colour-pattern 2>/dev/null || true; } |
  awk -F '\t' '$2 ~ /ok installed/ {print $1}')
if [ -n "$installed" ]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$installed" >/dev/null
fi
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
dpkg-query -L "$pkg" >"$work/files"
[ "$(command -v colour_pattern)" = /usr/bin/colour_pattern ] || fail "colour_pattern is not on the PATH"
# The installed program as this machine runs it: through the emulator when it is another's.
program=("${emulator[@]}" /usr/bin/colour_pattern)
[ "$("${program[@]}" --version)" = "colour_pattern $version" ] ||
  fail "colour_pattern --version printed '$("${program[@]}" --version)'"
env -u DISPLAY -u WAYLAND_DISPLAY "${program[@]}" --help | grep -q '^Usage: colour_pattern' ||
  fail "colour_pattern --help printed no usage"
for size in 16 32 48 64 128 256; do
  grep -q "/usr/share/icons/hicolor/${size}x${size}/apps/.*\.png$" "$work/files" ||
    fail "no ${size}x${size} icon installed"
done

step "the installed program under Xvfb"
# Xvfb keeps its screen as an XWD image in -fbdir; the prompt's pixels are read from there.
mkdir "$work/fb"
Xvfb -displayfd 3 -screen 0 800x600x24 -fbdir "$work/fb" -nolisten tcp -noreset \
  3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=:$(head -n 1 "$work/display")
# Run from a Wayland desktop, the program would open its window there instead.
unset WAYLAND_DISPLAY
window_started=$SECONDS
# (qemu-user runs the program in its own process: the window's pid is this one.)
"${program[@]}" 2>"$work/program.log" &
program_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$program_pid" --name '^Untitled$' | head -n 1) ||
  { cat "$work/program.log" >&2; fail "the window did not appear"; }
geometry=$(xwininfo -id "$window")
left=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
top=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
width=$(awk '/Width:/ {print $NF}' <<<"$geometry")
height=$(awk '/Height:/ {print $NF}' <<<"$geometry")
[ "$width" = 640 ] && [ "$height" = 480 ] || fail "the window is ${width}x${height}, not 640x480"
# A desktop shell ties the window to its launcher by the class the desktop entry names.
wm_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/*colour_pattern*.desktop)
class=$(xprop -id "$window" WM_CLASS)
grep -q "= \"$wm_class\", \"$wm_class\"$" <<<"$class" ||
  fail "the window's $class does not match StartupWMClass=$wm_class"
# A taskbar follows the icon property as it changes, so a moment's wait for it is allowed.
# xprop's answer is read whole: grep -q leaving early would fail xprop under pipefail.
for _ in $(seq 20); do
  icon=$(xprop -id "$window" _NET_WM_ICON 2>&1 || true)
  grep -q 'Icon (32 x 32)' <<<"$icon" && break
  sleep 0.1
done
grep -q 'Icon (32 x 32)' <<<"$icon" || fail "the window carries no 32 x 32 icon; xprop says: $(head -n 2 <<<"$icon")"
echo "window class $wm_class, as the desktop entry says; a 32 x 32 icon"

# The text of the prompt: as many lit pixels in the first text row's 20 cells as the
# console font's glyphs for "How Many Colors = ? " have set bits.
prompt='How Many Colors = ? '
font=""
for f in /usr/share/consolefonts/default8x16.psf.gz /usr/share/kbd/consolefonts/default8x16.psfu.gz; do
  [ -e "$f" ] && { font=$f; break; }
done
[ -n "$font" ] || fail "no default8x16 font to count the prompt's pixels with"
gzip -dc "$font" >"$work/font.psf"
[ "$(od -An -tx1 -N2 "$work/font.psf" | tr -d ' ')" = 3604 ] || fail "$font is not the PSF1 font expected here"
expected=0
for ((i = 0; i < ${#prompt}; i++)); do
  code=$(printf '%d' "'${prompt:i:1}")
  bits=$(od -An -tu1 -v -j $((4 + code * 16)) -N 16 "$work/font.psf" |
    awk '{for (i = 1; i <= NF; i++) for (v = $i; v > 0; v = int(v / 2)) n += v % 2} END {print n + 0}')
  expected=$((expected + bits))
done
fb=$work/fb/Xvfb_screen0
u32() { od -An -tu4 --endian=big -j "$1" -N 4 "$fb" | tr -d ' '; }
pixels_at=$(($(u32 0) + $(u32 76) * 12))  # header, then the colour map
bytes_per_line=$(u32 48)
[ "$(u32 44)" = 32 ] || fail "Xvfb's screen is not 32 bits a pixel"
lit_pixels() {
  local y lit=0
  for ((y = 0; y < 16; y++)); do
    lit=$((lit + $(od -An -tu4 -v -w4 -j $((pixels_at + (top + y) * bytes_per_line + left * 4)) \
      -N $((8 * ${#prompt} * 4)) "$fb" | awk '$1 != 0 {n++} END {print n + 0}')))
  done
  echo "$lit"
}
lit=0
for _ in $(seq 100); do
  lit=$(lit_pixels)
  [ "$lit" = "$expected" ] && break
  sleep 0.1
done
[ "$lit" = "$expected" ] || fail "the prompt row has $lit lit pixels, expected $expected"
echo "window with the prompt after $((SECONDS - window_started)) s ($lit lit pixels, as expected)"
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=''

step "the installed program under a headless weston"
# One id for the desktops: the desktop entry's file name, the metainfo's id and the one the
# metainfo launches, and the app id the Wayland window says (kwin finds a Wayland window's
# entry by its app id alone). The window's requests, as libwayland logs them for it
# (WAYLAND_DEBUG), say its app id.
mapfile -t desktop_files < <(grep '^/usr/share/applications/.*\.desktop$' "$work/files")
[ ${#desktop_files[@]} -eq 1 ] || fail "expected one desktop entry, found: ${desktop_files[*]}"
entry_id=$(basename "${desktop_files[0]}" .desktop)
metainfo=$(grep '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") ||
  fail "no metainfo installed"
metainfo_id=$(sed -n 's:^ *<id>\(.*\)</id>$:\1:p' "$metainfo")
launchable=$(sed -n 's:^ *<launchable type="desktop-id">\(.*\)\.desktop</launchable>$:\1:p' "$metainfo")
mkdir -m 700 "$work/wayland"
XDG_RUNTIME_DIR=$work/wayland weston --backend=headless-backend.so --socket=wayland-check \
  --idle-time=0 >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$work/wayland/wayland-check" ] && break; sleep 0.1; done
[ -S "$work/wayland/wayland-check" ] || { cat "$work/weston.log" >&2; fail "weston did not start"; }
XDG_RUNTIME_DIR=$work/wayland WAYLAND_DISPLAY=wayland-check WAYLAND_DEBUG=client \
  "${program[@]}" 2>"$work/wayland-program.log" &
program_pid=$!
app_id=''
for _ in $(seq 200); do
  app_id=$(sed -n 's/.*xdg_toplevel[@#][0-9]*\.set_app_id("\(.*\)")$/\1/p' "$work/wayland-program.log" | head -n 1)
  [ -n "$app_id" ] && break
  sleep 0.1
done
kill "$program_pid"
wait "$program_pid" 2>/dev/null || true
program_pid=''
[ -n "$app_id" ] || { tail -n 20 "$work/wayland-program.log" >&2; fail "the Wayland window said no app id"; }
for id in "$metainfo_id" "$launchable" "$app_id"; do
  [ "$id" = "$entry_id" ] || fail "the ids differ: desktop entry $entry_id.desktop, metainfo id" \
    "'$metainfo_id' launching '$launchable.desktop', the window's app id '$app_id'"
done
echo "app id $app_id: the desktop entry's file name and the metainfo's id"

step "manual page"
man -P cat colour_pattern >"$work/man.txt" 2>"$work/man.err" || { cat "$work/man.err" >&2; fail "man colour_pattern failed"; }
grep -q "EXIT STATUS" "$work/man.txt" || fail "the manual page lacks its EXIT STATUS section"
grep -q "WAYLAND_DISPLAY" "$work/man.txt" && grep -q "^ *DISPLAY" "$work/man.txt" ||
  fail "the manual page does not name the display variables"
head -n 3 "$work/man.txt"

step "apt-get remove and purge"
status() { dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true; }
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q "$pkg" >/dev/null
# A package without configuration files is gone after remove; purge whatever is left.
if [ -n "$(status)" ] && [ "$(status)" != not-installed ]; then
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q "$pkg" >/dev/null
fi
left_over=()
while IFS= read -r path; do
  # Directories such as /usr/share/man are shared with other packages.
  [ -e "$path" ] && [ ! -d "$path" ] && left_over+=("$path")
  [ -d "$path" ] && [[ $path == */colour-pattern ]] && left_over+=("$path")
done <"$work/files"
[ ${#left_over[@]} -eq 0 ] || fail "left behind after purge: ${left_over[*]}"
[ -z "$(status)" ] || [ "$(status)" = not-installed ] || fail "dpkg still lists $pkg as $(status)"

step "package checks passed"
