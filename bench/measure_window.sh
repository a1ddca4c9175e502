#!/usr/bin/env bash
# Measures the speed figures in one go: frame and refresh cost as ratios to memory
# floors measured in the same run (frame_bench), then, in the window on a private X
# server with real key presses, start-up to the count prompt, key press to visible
# change, CPU use at the prompt and resident memory while cycling (window_probe).
#
#   bench/measure_window.sh BUILD_DIR
#
# Builds nothing: BUILD_DIR must hold frame_bench, window_probe and colour_pattern.
# Needs Xvfb. Exits 1 when a figure misses its target, 2 when it cannot measure.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build=$1
frame_bench=$build/bench/frame_bench
probe=$build/bench/window_probe
program=$build/program/colour_pattern
for binary in "$frame_bench" "$probe" "$program"; do
  if [[ ! -x $binary ]]; then
    echo "$0: $binary is missing; build it first: cmake --build $build" >&2
    exit 2
  fi
done
if ! command -v Xvfb >/dev/null; then
  echo "$0: Xvfb is not installed" >&2
  exit 2
fi

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

missed=0

echo "== Frame and refresh: frame_bench, median of 3 repetitions, CPU time"
"$frame_bench" --benchmark_format=json --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true >"$work/frame.json" 2>"$work/frame.err" || {
  cat "$work/frame.err" >&2
  exit 2
}

# Reads the median of each benchmark from the JSON (one field per line, as Google
# Benchmark writes it) and prints it with its ratio to the floor it is judged by.
ratios='
function ns(t, unit) {
  if (unit == "us") return t * 1e3
  if (unit == "ms") return t * 1e6
  if (unit == "s") return t * 1e9
  return t
}
function field(line) {
  sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line)
  return line
}
/"run_name":/       { run = field($0) }
/"run_type":/       { type = field($0) }
/"aggregate_name":/ { aggregate = field($0) }
/"cpu_time":/       { cpu = field($0) + 0 }
/"time_unit":/      { unit = field($0) }
/^    }/ {
  if (type == "iteration" || aggregate == "median") { order[++count] = run; time[run] = ns(cpu, unit) }
  run = type = aggregate = unit = ""
}
END {
  floor = time["memory_floor"]; xrgb = time["xrgb_floor"]
  if (floor <= 0 || xrgb <= 0) { print "no floor measured" > "/dev/stderr"; exit 2 }
  printf "%-30s %12s %14s   %s\n", "benchmark", "time (us)", "x memory_floor", "target"
  for (i = 1; i <= count; ++i) {
    name = order[i]; t = time[name]; verdict = ""
    if (name ~ /^draw_frame\//) {
      verdict = (t <= 2 * floor) ? "<= 2: met" : "<= 2: MISSED"
      if (t > 2 * floor) missed = 1
    }
    if (name == "convert_to_xrgb") verdict = sprintf("%.2f x xrgb_floor", t / xrgb)
    printf "%-30s %12.2f %14.2f   %s\n", name, t / 1e3, t / floor, verdict
  }
  exit missed
}'
frame_status=0
awk "$ratios" "$work/frame.json" || frame_status=$?
if [[ $frame_status -eq 2 ]]; then exit 2; fi
if [[ $frame_status -ne 0 ]]; then missed=1; fi

echo
echo "== Window: private Xvfb, XTEST key presses, pixels read back with XGetImage"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" \
  2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 200); do
  [[ -s $work/display ]] && break
  sleep 0.05
done
if [[ ! -s $work/display ]]; then
  echo "$0: Xvfb reported no display number" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
display=:$(head -n 1 "$work/display")

probe_status=0
DISPLAY=$display "$probe" "$program" --starts 20 --digits 100 | tee "$work/window.txt" ||
  probe_status=$?
if [[ $probe_status -ne 0 ]]; then
  echo "$0: window_probe could not measure (exit $probe_status)" >&2
  exit 2
fi
if grep -q MISSED "$work/window.txt"; then missed=1; fi

echo
if [[ $missed -ne 0 ]]; then
  echo "Some figures MISSED their targets."
  exit 1
fi
echo "All figures met their targets."
