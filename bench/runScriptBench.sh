#!/usr/bin/env bash
# runScriptBench.sh [BUILD_DIR] : runs the script suite (bench/scripts and bench/objects) under
# Zemora and Lua 5.4 and prints, per program, the median wall time of each and the ratio Zemora/Lua.
# Run by hand (never by CI). RUNS sets the number of runs per program (default 5).
#
# Zemora's times come from the bench_scriptBench program (compile and run of the whole file, as
# Con::evaluate does it); Lua's from running lua5.4 on the twin .lua file (start-up included,
# about a millisecond).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-5}
bench="$build/bench/bench_scriptBench"

command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (apt-get install lua5.4)" >&2; exit 1; }
[ -x "$bench" ] || { echo "$bench is missing: build the project with benchmarks first" >&2; exit 1; }
export ZEMORA_BENCH_DIR="$root/bench"

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-16s %12s %12s %8s  %s\n' program "zemora ms" "lua ms" ratio result
ratios=()
for suite in script:scripts object:objects; do
  prefix=${suite%%:*}
  folder="$root/bench/${suite#*:}"
  for cs in "$folder"/*.cs; do
    name=$(basename "$cs" .cs)
    lua="$folder/$name.lua"
    [ -f "$lua" ] || continue

    out=$("$bench" --benchmark_filter="^$prefix/$name\$" --benchmark_repetitions="$runs" \
                   --benchmark_min_time=0.01 2>/dev/null)
    zemora_ms=$(awk -v n="$prefix/${name}_median" '$1 == n { print $2 }' <<<"$out")
    zemora_result=$(awk -v n="$prefix/$name" '$1 == n { print $NF; exit }' <<<"$out")

    lua_result=""
    times=()
    for ((r = 0; r < runs; r++)); do
      start=$(date +%s%N)
      lua_result=$(lua5.4 "$lua")
      end=$(date +%s%N)
      times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e6 }')")
    done
    lua_ms=$(printf '%s\n' "${times[@]}" | median)
    ratio=$(awk -v z="$zemora_ms" -v l="$lua_ms" 'BEGIN { printf "%.2f", z / l }')
    ratios+=("$ratio")
    check="same"
    [ "$zemora_result" = "$lua_result" ] || check="DIFFERS (zemora $zemora_result, lua $lua_result)"
    printf '%-16s %12s %12s %8s  %s\n' "$prefix/$name" "$zemora_ms" "$lua_ms" "$ratio" "$check"
  done
done
printf 'median ratio: %s\n' "$(printf '%s\n' "${ratios[@]}" | median)"
