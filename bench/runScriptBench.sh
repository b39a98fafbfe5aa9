#!/usr/bin/env bash
# runScriptBench.sh [BUILD_DIR] : the script suite against Lua 5.4, run by hand (never by CI).
#
# Every program of bench/scripts and bench/objects is written once per language with the same
# algorithm (name.cs and name.lua). Both sides are timed inside their own process around the work
# only: timeScript.cs with the engine's real-time clock, timeScript.lua with os.clock(), so
# start-up and compiling stay out of the figures. Each program runs RUNS times (default 5) on
# each side; the table shows the medians, their ratio Zemora/Lua and whether both computed the
# same result, then the median and the largest ratio. Last comes the memory of 100,000 script
# objects with three dynamic fields next to as many Lua tables with three fields (peak memory of
# a run with them minus one without, per object).
#
# PIN_CPU=N runs both sides on CPU N only (taskset). On a machine whose CPUs run at different
# speeds (a shared virtual machine often does) each run otherwise lands on any of them, and the
# medians of the two sides may come from CPUs of different speed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
zemora="$build/zemora"

command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (apt-get install lua5.4)" >&2; exit 1; }
[ -x "$zemora" ] || { echo "$zemora is missing: build the project first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 1; }

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run of each side: prints "milliseconds result" from the "BENCH ms result" line.
# The engine finds script files below the folder it starts in, so it starts in bench/.
pin=()
if [ -n "${PIN_CPU:-}" ]; then
  command -v taskset >/dev/null || { echo "taskset is missing (apt-get install util-linux)" >&2; exit 1; }
  pin=(taskset -c "$PIN_CPU")
fi
run_zemora() { (cd "$root/bench" && "${pin[@]}" "$zemora" timeScript.cs "$1") 2>&1 | awk '$1 == "BENCH" { print $2, $3 }'; }
run_lua() { "${pin[@]}" lua5.4 "$root/bench/timeScript.lua" "$root/bench/$1.lua" | awk '$1 == "BENCH" { print $2, $3 }'; }

printf '%-20s %10s %10s %7s  %s\n' program "zemora ms" "lua ms" ratio result
ratios=()
for folder in scripts objects; do
  for cs in "$root/bench/$folder"/*.cs; do
    program=$folder/$(basename "$cs" .cs)
    [ -f "$root/bench/$program.lua" ] || continue
    zemora_times=() lua_times=() zemora_result="" lua_result=""
    for ((r = 0; r < runs; r++)); do
      read -r ms zemora_result < <(run_zemora "$program") || true
      zemora_times+=("${ms:-nan}")
      read -r ms lua_result < <(run_lua "$program") || true
      lua_times+=("${ms:-nan}")
    done
    zemora_ms=$(printf '%s\n' "${zemora_times[@]}" | median)
    lua_ms=$(printf '%s\n' "${lua_times[@]}" | median)
    ratio=$(awk -v z="$zemora_ms" -v l="$lua_ms" 'BEGIN { printf "%.2f", (l > 0 ? z / l : 0) }')
    ratios+=("$ratio")
    check="same"
    [ "$zemora_result" = "$lua_result" ] || check="DIFFERS (zemora '$zemora_result', lua '$lua_result')"
    printf '%-20s %10s %10s %7s  %s\n' "$program" "$zemora_ms" "$lua_ms" "$ratio" "$check"
  done
done
printf 'median ratio: %s   largest ratio: %s\n' "$(printf '%s\n' "${ratios[@]}" | median)" \
  "$(printf '%s\n' "${ratios[@]}" | sort -g | tail -1)"

# Peak resident memory in KiB of one run.
peak_kib() { /usr/bin/time -f 'PEAK %M' "$@" 2>&1 >/dev/null | awk '$1 == "PEAK" { print $2 }'; }
objects=100000
cd "$root/bench"
zemora_base=$(peak_kib "$zemora" objectMemory.cs 0)
zemora_full=$(peak_kib "$zemora" objectMemory.cs "$objects")
lua_base=$(peak_kib lua5.4 "$root/bench/objectMemory.lua" 0)
lua_full=$(peak_kib lua5.4 "$root/bench/objectMemory.lua" "$objects")
awk -v zb="$zemora_base" -v zf="$zemora_full" -v lb="$lua_base" -v lf="$lua_full" -v n="$objects" 'BEGIN {
  z = (zf - zb) * 1024 / n; l = (lf - lb) * 1024 / n
  printf "memory per object with three fields (%d of them): zemora %.0f bytes, lua %.0f bytes, ratio %.2f\n", n, z, l, z / l
}'
