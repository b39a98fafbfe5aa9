#!/usr/bin/env bash
# runScriptBench.sh [BUILD_DIR] : the script suite against Lua 5.4, run by hand (never by CI).
#
# Every program of bench/scripts, bench/objects and bench/shapes is written once per language with the same
# algorithm (name.cs and name.lua). build/bench/bench_scriptBench runs either side, the program's
# benchRun() alone timed with the same clock (steady_clock, nanoseconds), in a fresh process per
# run, RUNS runs (default 5) per side; the table shows the medians, their ratio Zemora/Lua and
# whether both computed the same result, then the median and the largest ratio, of all programs and
# of each folder. bench/shapes holds programs written apart from the engine's own tuning, in the
# shapes games use most (a numeric loop, a method bumping a field, a two-dimensional array,
# recursion, object trees, texts): they show what the interpreter does with code it was not
# shaped for. objects/schedule
# is shown but left out of the median: its Lua side writes the event queue as a heap in
# interpreted Lua, where the engine's queue is native, so its ratio says nothing about the
# interpreter. Last comes the memory of 100,000 script objects with three dynamic fields next to
# as many Lua tables with three fields, then of as many empty ones (peak memory of a run with them
# minus one without, per object).
#
# PIN_CPU=N runs the suite on CPU N only (taskset). On a machine whose CPUs run at different
# speeds (a shared virtual machine often does) the run otherwise lands on any of them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
zemora="$build/zemora"
suite="$build/bench/bench_scriptBench"

command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (apt-get install lua5.4)" >&2; exit 1; }
[ -x "$zemora" ] || { echo "$zemora is missing: build the project first" >&2; exit 1; }
[ -x "$suite" ] || { echo "$suite is missing: build the project with benchmarks first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 1; }
"$suite" --benchmark_list_tests | grep -q '^lua/' ||
  { echo "$suite runs no Lua side: install liblua5.4-dev and build again" >&2; exit 1; }

pin=()
if [ -n "${PIN_CPU:-}" ]; then
  command -v taskset >/dev/null || { echo "taskset is missing (apt-get install util-linux)" >&2; exit 1; }
  pin=(taskset -c "$PIN_CPU")
fi

# One process per run and program, as a game starts: what one run leaves in the engine slows
# the next. Every run's JSON report is kept for the table.
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
programs=$("$suite" --benchmark_list_tests | sed -n 's|^zemora/\([^/]*/[^/]*\)/.*$|\1|p')
for program in $programs; do
  for ((r = 0; r < runs; r++)); do
    for side in zemora lua; do
      "${pin[@]}" "$suite" --benchmark_filter="^$side/$program/" --benchmark_format=json \
        >"$reports/$side.${program//\//_}.$r.json"
    done
  done
done
python3 - "$reports" <<'PY'
import glob, json, os, statistics, sys

# Programs whose Lua side is not what a Lua game would use: shown, left out of the median.
OUTSIDE_MEDIAN = {"objects/schedule"}
times, results = {}, {}
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    for bench in json.load(open(path))["benchmarks"]:
        side, suite, name = bench["run_name"].split("/")[:3]  # then "iterations:1/manual_time"
        program = suite + "/" + name
        if bench.get("error_occurred"):
            sys.exit("%s/%s failed: %s" % (side, program, bench.get("error_message")))
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[bench["time_unit"]]
        times.setdefault((side, program), []).append(bench["real_time"] * scale)
        results[(side, program)] = bench.get("label", "")
medians = {key: statistics.median(values) for key, values in times.items()}
print("%-24s %10s %10s %7s  %s" % ("program", "zemora ms", "lua ms", "ratio", "result"))
ratios = []
for side, program in medians:
    if side != "zemora" or ("lua", program) not in medians:
        continue
    z, l = medians[("zemora", program)], medians[("lua", program)]
    ratio = z / l if l > 0 else 0.0
    check = "same"
    if results[("zemora", program)] != results[("lua", program)]:
        check = "DIFFERS (zemora '%s', lua '%s')" % (results[("zemora", program)], results[("lua", program)])
    if program in OUTSIDE_MEDIAN:
        check += "; not in the median (its Lua queue is interpreted, the engine's native)"
    else:
        ratios.append(ratio)
    print("%-24s %10.3f %10.3f %7.2f  %s" % (program, z, l, ratio, check))
print("median ratio: %.2f   largest ratio: %.2f" % (statistics.median(ratios), max(ratios)))
for folder in sorted({program.split("/")[0] for _, program in medians}):
    inside = [medians[("zemora", p)] / medians[("lua", p)] for s, p in medians
              if s == "zemora" and p.startswith(folder + "/") and ("lua", p) in medians and p not in OUTSIDE_MEDIAN]
    if inside:
        print("  %-8s median ratio: %.2f   largest ratio: %.2f" % (folder, statistics.median(inside), max(inside)))
PY

# Peak resident memory in KiB of one run.
peak_kib() { /usr/bin/time -f 'PEAK %M' "$@" 2>&1 >/dev/null | awk '$1 == "PEAK" { print $2 }'; }
objects=100000
cd "$root/bench"
# With three fields (argument 3) and empty (argument 0), each beside its Lua twin.
for fields in 3 0; do
  zemora_base=$(peak_kib "$zemora" objectMemory.cs 0 "$fields")
  zemora_full=$(peak_kib "$zemora" objectMemory.cs "$objects" "$fields")
  lua_base=$(peak_kib lua5.4 "$root/bench/objectMemory.lua" 0 "$fields")
  lua_full=$(peak_kib lua5.4 "$root/bench/objectMemory.lua" "$objects" "$fields")
  awk -v zb="$zemora_base" -v zf="$zemora_full" -v lb="$lua_base" -v lf="$lua_full" -v n="$objects" \
      -v what="$([ "$fields" = 0 ] && echo "no field" || echo "three fields")" 'BEGIN {
    z = (zf - zb) * 1024 / n; l = (lf - lb) * 1024 / n
    printf "memory per object with %s (%d of them): zemora %.0f bytes, lua %.0f bytes, ratio %.2f\n", what, n, z, l, z / l
  }'
done
