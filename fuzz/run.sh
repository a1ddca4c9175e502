#!/usr/bin/env bash
# Builds the number-entry fuzzer with clang and runs it for $1 seconds (default 60)
# over a copy of the seed corpus. Exits non-zero when the fuzzer finds a crash.
# JOBS=N limits the parallel build jobs (default: every core).
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${root}/build-fuzz"

CC=clang CXX=clang++ cmake -S "${root}" -B "${build}" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOLOUR_PATTERN_FUZZ=ON -DCOLOUR_PATTERN_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "${build}" --target number_entry_fuzz -j "${JOBS:-$(nproc)}"

work="$(mktemp -d)"
trap 'rm -rf "${work}"' EXIT
cp -r "${root}/fuzz/corpus" "${work}/corpus"
mkdir -p "${work}/artifacts"

status=0
(cd "${work}" && "${build}/fuzz/number_entry_fuzz" -max_total_time="${seconds}" \
  -max_len=256 -print_final_stats=1 -artifact_prefix="${work}/artifacts/" corpus) \
  >"${work}/fuzz.log" 2>&1 || status=$?

# libFuzzer's closing lines: coverage reached and the final stats.
grep -E '^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs|^stat::' "${work}/fuzz.log" || true
if [[ ${status} -ne 0 ]]; then
  tail -n 60 "${work}/fuzz.log"
  mkdir -p "${root}/build-fuzz/crashes"
  cp "${work}/artifacts/"* "${root}/build-fuzz/crashes/" 2>/dev/null || true
  echo "number_entry_fuzz failed (exit ${status}); inputs kept in ${build}/crashes" >&2
fi
exit "${status}"
