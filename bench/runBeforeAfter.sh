#!/usr/bin/env bash
# runBeforeAfter.sh <before build folder> <after build folder> [runs] [cpu] : whether a change made
# anything slower, run by hand (never by CI). Two builds of the project (say, one of the main line
# before a change and one after it) time the same benchmarks:
#   - the script suite: every program of bench/scripts and bench/objects that both builds' own
#     bench_scriptBench list, each run's benchRun() alone (manual time, a fresh process per run);
#   - the GUI frame (bench_guiFrameBench's zemoraCanvas cases), the shapes (bench_shapeBench) and
#     the textures (bench_textureBench), each under a virtual X server of its own with Mesa's
#     software renderer, as their drawing needs;
#   - the demo's start-up: the wall time from starting zemora on a fresh copy of this tree's demo/
#     until it has drawn its first frame and quit (the demo's first run: its scripts compile). A
#     before build older than this demo may lack classes it uses and so do less (the table says
#     how many objects it could not make); where the before build's source tree has a different
#     demo, that one is timed too, the same scripts on both sides.
# The builds take turns (before, after, before, after ...) so that load from elsewhere on the
# machine falls on both alike, each process pinned to one CPU with taskset (default 2), RUNS times
# each (default 5). A Google Benchmark program runs only the names both builds have; the rest are
# listed as present in one build only. The table shows the medians, in each benchmark's own unit,
# and the ratio after/before (above 1 is slower).
#
# The demo runs unchanged: a small entry script placed beside its main.cs execs it and schedules
# quit() for the first time step. That step's simulation advance runs the call before the step
# draws its frame, and quit() only posts an event that the loop handles after the frame, so the
# process ends right after drawing its first frame. The sound device is OpenAL Soft's null one
# (ALSOFT_DRIVERS=null), as in the other scene runners: probing absent hardware only adds noise.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
before=$(cd "${1:?before build folder}" && pwd)
after=$(cd "${2:?after build folder}" && pwd)
runs=${3:-5}
cpu=${4:-2}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "runs must be a positive number, not '$runs'" >&2; exit 2; }
[[ "$cpu" =~ ^[0-9]+$ ]] || { echo "cpu must be a processor number, not '$cpu'" >&2; exit 2; }
command -v taskset >/dev/null || { echo "taskset is missing (apt-get install util-linux)" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }
withXvfb="$root/tests/support/withXvfb.sh"
export ZEMORA_AUTO_ANSWER=1 LC_ALL=C LIBGL_ALWAYS_SOFTWARE=1 ALSOFT_DRIVERS=null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/reports" "$work/lists"
# One home for every run: Mesa's shader cache and the engine's saved files are warm alike for both.
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"

# The names one program lists, one a line (empty if the program is missing).
listNames() {
  local program=$1 filter=$2
  [ -x "$program" ] || return 0
  "$program" --benchmark_list_tests --benchmark_filter="$filter" 2>/dev/null || true
}

# A filter matching exactly the given names (Google Benchmark takes an extended regular expression).
exactFilter() {
  local joined
  joined=$(sed -e 's/[][\.^$*+?(){}|]/\\&/g' | paste -sd '|')
  printf '^(%s)$' "$joined"
}

# Google Benchmark programs: label, program name, filter of the cases to time. All of them run
# under the virtual X server, as their drawing asks (each program's header says so).
gbenches=(
  "shapes|bench_shapeBench|."
  "textures|bench_textureBench|."
  "gui frame|bench_guiFrameBench|^zemoraCanvas/"
)
declare -A commonFilter
for entry in "${gbenches[@]}"; do
  IFS='|' read -r label program filter <<<"$entry"
  listNames "$before/bench/$program" "$filter" >"$work/lists/$program.before"
  listNames "$after/bench/$program" "$filter" >"$work/lists/$program.after"
  common=$(comm -12 <(sort "$work/lists/$program.before") <(sort "$work/lists/$program.after"))
  if [ -n "$common" ]; then
    commonFilter[$program]=$(exactFilter <<<"$common")
  fi
done

# The script suite: one process per program and run, as runScriptBench.sh does.
listNames "$before/bench/bench_scriptBench" '^zemora/' >"$work/lists/bench_scriptBench.before"
listNames "$after/bench/bench_scriptBench" '^zemora/' >"$work/lists/bench_scriptBench.after"
programs=$(comm -12 <(sed -n 's|^zemora/\([^/]*/[^/]*\)/.*$|\1|p' "$work/lists/bench_scriptBench.before" | sort) \
                    <(sed -n 's|^zemora/\([^/]*/[^/]*\)/.*$|\1|p' "$work/lists/bench_scriptBench.after" | sort))

# The demo's entry script beside its main.cs (see the header for why this is its first frame).
cat >"$work/benchFirstFrame.cs" <<'CS'
// Starts the demo through its own main.cs and quits once the first frame is drawn.
function benchFirstFrameQuit()
{
   echo("BENCH first frame" SPC (isObject(Canvas) ? "canvas" : "no canvas"));
   quit();
}
exec("main.cs");
schedule(0, 0, "benchFirstFrameQuit");
CS

# Microseconds of wall time from starting zemora in a fresh copy of a demo folder until it exits,
# then how many objects and commands the build did not know (a build older than the demo lacks
# classes it uses, so it does less work); "failed" when it did not draw a frame and quit (its output
# stays in the log). Xvfb's own start is left out: the clock runs inside the server's wrapper,
# around zemora alone.
demoStartUnderX() {
  local build=$1 log=$2 demo=$3 copy="$work/demo"
  rm -rf "$copy"
  cp -r "$demo" "$copy"
  find "$copy" -name '*.dso' -delete
  cp "$work/benchFirstFrame.cs" "$copy/"
  "$withXvfb" bash -c '
    cd "$1" || exit 1
    start=$(date +%s%N)
    taskset -c "$2" "$3/zemora" benchFirstFrame.cs >"$4" 2>&1
    status=$?
    end=$(date +%s%N)
    if [ $status -eq 0 ] && grep -q "BENCH first frame canvas" "$4"; then
      echo "$(( (end - start) / 1000 ))	$(grep -c -E "Unable to instantiate|Unknown command" "$4")"
    else
      echo "failed	0"
    fi' bash "$copy" "$cpu" "$build" "$log"
}

# The demos started: this tree's, and the before build's own when it differs (the same scripts on
# both sides, which the after build is expected to know whole).
demos=("this tree's demo|$root/demo")
beforeSource=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$before/CMakeCache.txt" 2>/dev/null || true)
if [ -n "$beforeSource" ] && [ -f "$beforeSource/demo/main.cs" ] &&
   ! diff -rq -x '*.dso' "$root/demo" "$beforeSource/demo" >/dev/null 2>&1; then
  demos+=("the before tree's demo|$beforeSource/demo")
fi

# One timing of every benchmark by one build; results land as JSON (Google Benchmark) or as a line
# "name<TAB>microseconds<TAB>unknown objects" (the demos) in the reports folder.
runOnce() {
  local side=$1 build=$2 run=$3
  local out="$work/reports/$side.$run"
  mkdir -p "$out"
  for program in $programs; do
    taskset -c "$cpu" "$build/bench/bench_scriptBench" --benchmark_filter="^zemora/$program/" \
      --benchmark_format=json >"$out/script.${program//\//_}.json" 2>/dev/null || true
  done
  for entry in "${gbenches[@]}"; do
    IFS='|' read -r label program filter <<<"$entry"
    [ -n "${commonFilter[$program]:-}" ] || continue
    "$withXvfb" taskset -c "$cpu" "$build/bench/$program" --benchmark_filter="${commonFilter[$program]}" \
      --benchmark_format=json >"$out/$program.json" 2>/dev/null || true
  done
  [ -x "$build/zemora" ] || return 0
  local index=0
  for entry in "${demos[@]}"; do
    IFS='|' read -r label folder <<<"$entry"
    index=$((index + 1))
    printf 'demo start-up, %s\t%s\n' "$label" "$(demoStartUnderX "$build" "$out/demo$index.log" "$folder")" \
      >"$out/demo$index.tsv"
  done
}

# An untimed start of the demo by each build first: the disk cache and Mesa's shader cache are then
# as warm for the first timed run as for the last.
for side in before after; do
  build=${!side}
  [ -x "$build/zemora" ] && demoStartUnderX "$build" "$work/warmup.$side.log" "$root/demo" >/dev/null
done
for ((run = 1; run <= runs; run++)); do
  echo "run $run of $runs" >&2
  runOnce before "$before" "$run"
  runOnce after "$after" "$run"
done

python3 - "$work" "$before" "$after" "$runs" "$cpu" <<'PY'
import glob, json, os, re, statistics, sys

work, before, after, runs, cpu = sys.argv[1:6]
values = {}   # (side, name) -> [value]
units = {}
failures = {}  # (side, name) -> count
lacking = {}   # (side, name) -> objects and commands the build did not know
order = []

def note(side, name, value, unit):
    if name not in order:
        order.append(name)
    units.setdefault(name, unit)
    if value is None:
        failures[(side, name)] = failures.get((side, name), 0) + 1
    else:
        values.setdefault((side, name), []).append(value)

def tidy(name):
    # The suite's names carry how Google Benchmark ran them; the table shows what ran.
    return re.sub(r"/(iterations:\d+|manual_time|real_time)", "", name)

for side in ("before", "after"):
    for folder in sorted(glob.glob(os.path.join(work, "reports", side + ".*"))):
        for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
            try:
                report = json.load(open(path))
            except ValueError:
                continue
            prefix = "" if os.path.basename(path).startswith("script.") else \
                os.path.basename(path)[len("bench_"):-len("Bench.json")] + ": "
            for bench in report.get("benchmarks", []):
                if bench.get("run_type", "iteration") != "iteration":
                    continue
                name = prefix + tidy(bench["name"])
                if bench.get("error_occurred"):
                    note(side, name, None, bench.get("time_unit", "ns"))
                else:
                    note(side, name, bench["real_time"], bench["time_unit"])
        for demo in sorted(glob.glob(os.path.join(folder, "demo*.tsv"))):
            name, value, unknown = open(demo).read().rstrip("\n").split("\t")
            note(side, name, None if value == "failed" else float(value) / 1000.0, "ms")
            if int(unknown):
                lacking[(side, name)] = max(lacking.get((side, name), 0), int(unknown))

lists = {}
for path in glob.glob(os.path.join(work, "lists", "*")):
    program, side = os.path.basename(path).rsplit(".", 1)
    lists.setdefault(program, {})[side] = set(line.strip() for line in open(path) if line.strip())

print("before: %s\nafter:  %s\n%s run(s) each, alternating, pinned to CPU %s; medians of wall time"
      % (before, after, runs, cpu))
print()
width = max([len(n) for n in order] + [30])
print("%-*s %14s %14s %7s" % (width, "benchmark", "before", "after", "after/before"))
slower = []
for name in order:
    b, a = values.get(("before", name)), values.get(("after", name))
    unit = units[name]
    mb = statistics.median(b) if b else None
    ma = statistics.median(a) if a else None
    show = lambda m: ("%.3f %s" % (m, unit)) if m is not None else "failed"
    ratio = ("%.3f" % (ma / mb)) if mb and ma is not None else "-"
    extra = []
    for side in ("before", "after"):
        if failures.get((side, name)):
            extra.append("%s failed %d of %s" % (side, failures[(side, name)], runs))
        if lacking.get((side, name)):
            extra.append("%s: %d objects or commands it does not know" % (side, lacking[(side, name)]))
    print("%-*s %14s %14s %7s%s" % (width, name, show(mb), show(ma), ratio,
                                  ("  (" + "; ".join(extra) + ")") if extra else ""))
    if mb and ma is not None and ma / mb > 1.05:
        slower.append((name, ma / mb))

only = []
for program, sides in sorted(lists.items()):
    b, a = sides.get("before", set()), sides.get("after", set())
    label = "" if program == "bench_scriptBench" else program[len("bench_"):-len("Bench")] + ": "
    only += [(label + tidy(n), "before") for n in sorted(b - a)]
    only += [(label + tidy(n), "after") for n in sorted(a - b)]
    if not b and not a:
        only.append((program, "neither build has it"))
    elif not b:
        only.append((program, "missing from the before build"))
    elif not a:
        only.append((program, "missing from the after build"))
if only:
    print()
    print("present in one build only (not timed):")
    for name, where in only:
        print("  %-*s %s" % (width, name, where if " " in where else "only in the " + where + " build"))
if slower:
    print()
    print("slower by more than 5%:")
    for name, ratio in slower:
        print("  %-*s %.3f" % (width, name, ratio))
PY
