#!/usr/bin/env bash
# Longer fuzzing with random seeds, beyond the fixed runs of test.sh:
#   scripts/fuzz_explore.sh [target] [seconds]
# target is a fuzz/NAME_fuzz.cpp name (font_table, image, ...); without one (or with "all") every
# target runs at the same time. seconds defaults to $KL_FUZZ_SECONDS, else 300. Each target keeps
# its growing corpus in build-fuzz/explore/NAME/corpus/ and writes failing and slow inputs
# (crash-*, timeout-*, oom-*, leak-*, slow-unit-*) and its log to build-fuzz/explore/NAME/.
# Answers failure when any target found a failing input.
set -euo pipefail
cd "$(dirname "$0")/.."

target="${1:-all}"
seconds="${2:-${KL_FUZZ_SECONDS:-300}}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build-fuzz -j "$(nproc)"

names=()
if [ "$target" = all ]; then
  for binary in build-fuzz/fuzz/*_fuzz; do
    [ -x "$binary" ] && names+=("$(basename "$binary" _fuzz)")
  done
else
  names=("${target%_fuzz}")
  [ -x "build-fuzz/fuzz/${names[0]}_fuzz" ] || { echo "no fuzz target ${names[0]}"; exit 2; }
fi

pids=()
for name in "${names[@]}"; do
  work="build-fuzz/explore/$name"
  mkdir -p "$work/corpus"
  args=("$work/corpus")
  [ -d "fuzz/seeds/$name" ] && args+=("fuzz/seeds/$name")
  echo "fuzz $name: ${seconds}s, log $work/log"
  "build-fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 \
    -report_slow_units=1 -print_final_stats=1 -artifact_prefix="$work/" "${args[@]}" >"$work/log" 2>&1 &
  pids+=($!)
done

status=0
for i in "${!names[@]}"; do
  name="${names[$i]}"
  work="build-fuzz/explore/$name"
  if wait "${pids[$i]}"; then result=passed; else result=failed; status=1; fi
  seed=$(sed -n 's/.*Seed: \([0-9]*\).*/\1/p' "$work/log" | head -n 1)
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log")
  slowest=$(sed -n 's/.*Slowest unit: \([0-9]* s\).*/\1/p' "$work/log" | tail -n 1)
  echo "fuzz $name $result: seed ${seed:-?}, ${speed:-?} exec/s, slowest unit ${slowest:-under 1 s}"
  for found in "$work"/crash-* "$work"/timeout-* "$work"/oom-* "$work"/leak-* "$work"/slow-unit-*; do
    [ -e "$found" ] && echo "  input: $found"
  done
done
exit $status
