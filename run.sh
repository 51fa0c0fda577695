#!/usr/bin/env bash
# Builds the programs, the tools and the sample data (release) into build/, the data into
# build/GameKL/, and starts the game; "./run.sh EditKL" starts the editor instead (on the sample
# campaign unless given a file).
set -euo pipefail
cd "$(dirname "$0")"
. scripts/packages.sh
kl_install_packages

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# The programs, the tools and the sample data; the tests and benchmarks are test.sh's.
cmake --build build --target programs_and_data

program="${1:-GameKL}"
if [ -x "build/GameKL/$program" ]; then
  shift || true
  # The editor opens the sample campaign when it is given no file.
  if [ "$program" = EditKL ] && [ $# -eq 0 ]; then
    set -- build/GameKL/Maps/Campaign/Campaign.klc
  fi
  exec "build/GameKL/$program" "$@"
fi
echo "Built the programs and tools into build/. The program $program does not exist yet;"
echo "what there is to run:"
for f in build/GameKL/* build/tools/*; do
  [ -f "$f" ] && [ -x "$f" ] && echo "  $f"
done
echo "  ./test.sh (every test)"
