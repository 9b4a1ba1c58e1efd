#!/usr/bin/env bash
# Builds the fuzz targets (clang and libFuzzer, with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each from its seed corpus for a bounded
# time, two at a time. A crash, a hang (one input running 10 s), a memory
# fault, a leak or undefined behaviour fails the run; the input that caused it
# is kept in build-fuzz/findings/.
#
#   scripts/fuzz.sh [seconds per target] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-45}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(layout dialogue setup_file working_file feed_file output_files)
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DKAVREL_FUZZ=ON -DKAVREL_BUILD_TESTS=OFF >/dev/null
echo "fuzz: building ${targets[*]/#/fuzz_} in build-fuzz/"
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}"

# The seed corpus is copied, so that the runs leave the repository as it was;
# the targets write their own files below the same temporary directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
findings=$PWD/build-fuzz/findings
mkdir -p "$findings"

start_target() {
  local t=$1
  mkdir -p "$work/$t/corpus" "$work/$t/tmp"
  cp fuzz/corpus/"$t"/* "$work/$t/corpus/"
  local options=()
  [ -f "fuzz/$t.dict" ] && options+=(-dict="$PWD/fuzz/$t.dict")
  TMPDIR="$work/$t/tmp" "build-fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$findings/$t-" -print_final_stats=1 "${options[@]}" "$work/$t/corpus" \
    >"$work/$t.log" 2>&1 &
  pids[$t]=$!
}

report_target() {
  local t=$1
  if wait "${pids[$t]}"; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
    echo "fuzz_$t: ${runs:-?} inputs in ${seconds} s, no finding"
    passed=$((passed + 1))
  else
    echo "fuzz_$t: FAILED"
    # From the first report of the fault to the end of the log.
    sed -n '/ERROR\|runtime error\|ALARM\|deadly signal\|out-of-memory/,$p' "$work/$t.log" |
      grep -v -E '^#[0-9]+' | head -n 150
    failed=$((failed + 1))
  fi
}

declare -A pids
passed=0
failed=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pair=("${targets[@]:i:2}")
  echo "fuzz: running ${pair[*]/#/fuzz_} for ${seconds} s"
  for t in "${pair[@]}"; do start_target "$t"; done
  for t in "${pair[@]}"; do report_target "$t"; done
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
