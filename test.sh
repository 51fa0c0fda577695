#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-test/, runs every test,
# runs each fuzz target over its seeds and for a short bounded time, and builds the benchmarks.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
kl_install_packages

jobs=$(nproc)
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build-test -j "$jobs"
cmake --build build-test --target sample_data
ctest_log=$(mktemp)
(cd build-test && ctest --output-on-failure -j "$jobs" --timeout 300) | tee "$ctest_log"
summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$ctest_log" | tail -n 1)
rm -f "$ctest_log"

# Fuzz targets: clang build of the libraries with libFuzzer.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build-fuzz -j "$jobs"
fuzz_seconds="${KL_FUZZ_SECONDS:-20}"
for target in build-fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzz)
  corpus=$(mktemp -d)
  seeds="fuzz/seeds/$name"
  echo "fuzz $name: seeds and ${fuzz_seconds}s of random inputs"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  "$target" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 \
    "${args[@]}" >"$corpus.log" 2>&1 || { tail -n 40 "$corpus.log"; echo "fuzz $name failed"; exit 1; }
  rm -rf "$corpus" "$corpus.log"
done
echo "All tests and fuzz runs passed."
failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
total=$(echo "$summary" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
echo "tests: $((total - failed)) passed, $failed failed"
