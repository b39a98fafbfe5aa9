#!/usr/bin/env bash
# runObjectBench.sh [BUILD_DIR] : runs the object suite (bench/objects) under Zemora and Lua 5.4 and
# prints, per program, the median wall time of each and the ratio Zemora/Lua. Run by hand (never by
# CI). RUNS sets the number of runs per program (default 5). Lua times include its start-up (~1 ms).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-5}
bench="$build/bench/bench_objectBench"
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (apt-get install lua5.4)" >&2; exit 1; }
[ -x "$bench" ] || { echo "$bench is missing: build the project with benchmarks first" >&2; exit 1; }

out=$("$bench" --benchmark_repetitions="$runs" --benchmark_min_time=0.01 2>/dev/null)
printf '%-8s %10s %10s %7s  %s\n' program "zemora ms" "lua ms" ratio result
for cs in "$root"/bench/objects/*.cs; do
  name=$(basename "$cs" .cs)
  zemora_ms=$(awk -v n="object/${name}_median" '$1 == n { print $2 }' <<<"$out")
  zemora_result=$(awk -v n="object/$name" '$1 == n { print $NF; exit }' <<<"$out")
  lua_ms=$(for ((r = 0; r < runs; r++)); do
    start=$(date +%s%N); lua5.4 "${cs%.cs}.lua" >/dev/null; end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
  done | sort -n | awk '{ v[NR] = $1 } END { printf "%.3f", v[int((NR + 1) / 2)] / 1000 }')
  lua_result=$(lua5.4 "${cs%.cs}.lua")
  check="same"
  [ "$zemora_result" = "$lua_result" ] || check="DIFFERS (zemora $zemora_result, lua $lua_result)"
  printf '%-8s %10s %10s %7s  %s\n' "$name" "$zemora_ms" "$lua_ms" \
    "$(awk -v z="$zemora_ms" -v l="$lua_ms" 'BEGIN { printf "%.2f", z / l }')" "$check"
done
