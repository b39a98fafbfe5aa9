#!/usr/bin/env bash
# callgrindScriptBench.sh [BUILD_DIR] [PROGRAM...] : the script suite against Lua 5.4 in
# instructions, run by hand (never by CI). On a loaded machine wall times wander; instruction
# counts do not. Each side runs under callgrind (Zemora once, Lua three times); the count of the
# empty program (start-up, compiling and shutdown) is subtracted, so the figures are the work of
# benchRun() alone.
# Without PROGRAM names every program of bench/scripts, bench/objects and bench/shapes is measured.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
shift || true
command -v valgrind >/dev/null || { echo "valgrind is missing (apt-get install valgrind)" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (apt-get install lua5.4)" >&2; exit 1; }

instructions() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 | awk '/Collected/ { print $4 }'; }
# Lua seeds its string hashing at random, so its count varies by a few percent from run to run:
# it runs three times and the median counts.
median_instructions() {
  for run in 1 2 3; do instructions "$@"; done | sort -n | sed -n 2p
}

cd "$root/bench"
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  for folder in scripts objects shapes; do
    for cs in "$folder"/*.cs; do
      [ -f "${cs%.cs}.lua" ] && programs+=("${cs%.cs}")
    done
  done
fi
zemora_empty=$(instructions "$build/zemora" timeScript.cs emptyBench)
lua_empty=$(median_instructions lua5.4 timeScript.lua emptyBench.lua)
printf '%-24s %14s %14s %7s\n' program zemora lua ratio
ratios=()
for program in "${programs[@]}"; do
  z=$(instructions "$build/zemora" timeScript.cs "$program")
  l=$(median_instructions lua5.4 timeScript.lua "$program.lua")
  ratio=$(awk -v z="$z" -v l="$l" -v ze="$zemora_empty" -v le="$lua_empty" 'BEGIN { printf "%.2f", (z - ze) / (l - le) }')
  ratios+=("$ratio")
  awk -v p="$program" -v z="$z" -v l="$l" -v ze="$zemora_empty" -v le="$lua_empty" -v r="$ratio" \
    'BEGIN { printf "%-24s %14.0f %14.0f %7s\n", p, z - ze, l - le, r }'
done
printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "median ratio: %.2f   largest ratio: %.2f\n", m, v[NR] }'
