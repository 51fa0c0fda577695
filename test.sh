#!/usr/bin/env bash
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-test/, runs every test,
# runs each fuzz target over its seeds and a fixed set of further inputs, and builds the benchmarks.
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

# Fuzz targets: clang build of the libraries with libFuzzer. Each target runs over its seeds and
# then a fixed number of inputs from a fixed seed, starting from an empty corpus, so every run
# tries the same inputs on any machine. Corpus and failing inputs stay under build-fuzz/; longer
# runs with random seeds: scripts/fuzz_explore.sh (KL_FUZZ_SECONDS sets their length).
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKL_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" >/dev/null
cmake --build build-fuzz -j "$jobs"
# Inputs per target: about 30 s each under the sanitizers.
fuzz_runs() {
  case "$1" in
    lng) echo 200000 ;;
    file_names) echo 60000 ;;
    font_table) echo 60000 ;;
    font_list) echo 50000 ;;
    net_framing) echo 80000 ;;
    game_config) echo 40000 ;;
    image) echo 100000 ;;
    net_datagram) echo 100000 ;;
    object_type_link) echo 10000 ;;
    landscape_body) echo 150000 ;;
    map_grid_load) echo 80000 ;;
    campaign_file) echo 20000 ;;
    menu_ctl) echo 10000 ;;
    control_usr) echo 15000 ;;
    world_file) echo 50000 ;;
    law_state) echo 50000 ;;
    route_planner) echo 20000 ;;
    unit_route) echo 100000 ;;
    session_mission) echo 10000 ;;
    player_state) echo 300000 ;;
    queued_command) echo 300000 ;;
    saved_game) echo 5000 ;;
    intellect_state) echo 300000 ;;
    *) echo 20000 ;;
  esac
}
for target in build-fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzz)
  runs=$(fuzz_runs "$name")
  work="build-fuzz/fuzz-runs/$name"
  rm -rf "$work/corpus" "$work/seeds"
  mkdir -p "$work/corpus" "$work/failures"
  echo "fuzz $name: seeds and $runs inputs from seed 1"
  args=("$work/corpus")
  # libFuzzer orders seeds of equal size as the folder lists them, which differs between
  # machines: one folder per seed, in name order, fixes the order.
  i=0
  while IFS= read -r seed; do
    mkdir -p "$work/seeds/$i"
    cp "$seed" "$work/seeds/$i/"
    args+=("$work/seeds/$i")
    i=$((i + 1))
  done < <(find "fuzz/seeds/$name" -maxdepth 1 -type f 2>/dev/null | LC_ALL=C sort)
  start=$SECONDS
  # -use_cmp=0: compared values include pointers, which differ from run to run and would steer
  # the mutations differently each time.
  if ! "$target" -seed=1 -runs="$runs" -use_cmp=0 -rss_limit_mb=2048 -timeout=5 -print_final_stats=0 \
      -artifact_prefix="$work/failures/" "${args[@]}" >"$work/log" 2>&1; then
    tail -n 40 "$work/log"
    failing=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$work/log" | tail -n 1)
    echo "fuzz $name failed; log: $work/log"
    [ -n "$failing" ] && echo "failing input: $failing (rerun: $target $failing)"
    exit 1
  fi
  echo "fuzz $name passed in $((SECONDS - start)) s"
done
echo "All tests and fuzz runs passed."
failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
total=$(echo "$summary" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
echo "tests: $((total - failed)) passed, $failed failed"
