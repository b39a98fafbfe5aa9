#!/usr/bin/env bash
# runStartup.sh BUILD [OTHER_BUILD] : how long the engine takes to start, run by hand (never by CI).
# Each BUILD is a build folder holding zemora, or a zemora executable itself. With two builds
# (say, one of the main line and one of a change) both are timed in the same run, taking turns.
#
# 1. A game whose main.cs is `quit();`, without a display: the wall time from exec to exit, next
#    to `lua5.4 -e ''` (the interpreter of a language of the same family starting and ending with
#    nothing to run). Both sides do the least their program can: load, start the language, run an
#    empty or one-call script, and leave.
# 2. A game's first start, when every script is compiled and its compiled file written beside
#    it: a game of SCRIPTS (default 60) small scripts, each a few functions and globals, that
#    main.cs runs one after the other before it quits, from a fresh copy without compiled files,
#    without a display. The CPU time is the figure (a busy machine moves it less than the wall
#    time; a disk slow to flush shows in the wall time only, printed beside it).
# 3. The demo's first frame under a virtual X server, Mesa's llvmpipe drawing: the wall time from
#    exec until the script hears of its second time step, and until the process has exited. The
#    entry script sets $timeAdvance to 1, so each step advances the simulation by 1 ms: a call
#    scheduled at 2 ms then runs in the second step's simulation advance, after the first step
#    drew and presented its frame (the demo's own calls due in its first millisecond run in the
#    first step, as they would), and quit() there ends the process after the second frame. The
#    process's exit is timed too. Each run starts from a fresh copy of demo/ without compiled
#    scripts, as a game maker's first run after an edit. "warm" keeps Mesa's disk shader cache
#    between runs (warmed by one untimed run of each build), as a game maker's every later start;
#    "cold" gives each run an empty cache, as the very first start on a machine. The process's CPU
#    time (user and system, its threads included) is given beside each figure.
#
# Every process runs pinned to one CPU (CPU, default 0) with the measuring shell, so the clock
# readings themselves add no process start. RUNS (default 21) runs of each side for the first
# table, DEMO_RUNS (default 7) for each of the others; the tables show medians and the ratio to the
# first build. The load average is printed first: figures taken on a busy machine are worth less.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-21}
demoRuns=${DEMO_RUNS:-7}
scripts=${SCRIPTS:-60}
cpu=${CPU:-0}
[[ "$runs" =~ ^[1-9][0-9]*$ && "$demoRuns" =~ ^[0-9]+$ && "$scripts" =~ ^[1-9][0-9]*$ ]] ||
  { echo "RUNS, DEMO_RUNS and SCRIPTS must be numbers" >&2; exit 2; }
command -v taskset >/dev/null || { echo "taskset is missing (apt-get install util-linux)" >&2; exit 1; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing (apt-get install lua5.4)" >&2; exit 1; }

executable() {
  local path=${1:?build folder or zemora executable}
  [ -d "$path" ] && path="$path/zemora"
  [ -x "$path" ] || { echo "$path is not an executable" >&2; exit 1; }
  echo "$(cd "$(dirname "$path")" && pwd)/$(basename "$path")"
}
programs=("$(executable "${1:?usage: runStartup.sh BUILD [OTHER_BUILD]}")")
[ $# -ge 2 ] && programs+=("$(executable "$2")")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZEMORA_AUTO_ANSWER=1 LC_ALL=C ALSOFT_DRIVERS=null
export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME" "$work/quit"
echo 'quit();' >"$work/quit/main.cs"

# The interpreter itself, not a launcher script that would start it anew for every run.
python=$(python3 -c 'import sys; print(sys.executable)')
export python
# cpuTime.py OUT COMMAND...: runs the command (its output passes through) and appends its CPU time
# in microseconds to OUT. What a launcher ran before it became this process counts as its
# children too, hence the difference.
cat >"$work/cpuTime.py" <<'PY'
import resource, subprocess, sys
def used():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime
before = used()
code = subprocess.call(sys.argv[2:])
with open(sys.argv[1], "a") as out:
    out.write("%d\n" % ((used() - before) * 1e6) if code == 0 else "failed\n")
sys.exit(code)
PY

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); CPU $cpu; $runs runs (demo: $demoRuns)"
for i in "${!programs[@]}"; do echo "build $((i + 1)): ${programs[$i]}"; done

# medianOf FILE: the median of the numbers in FILE, one a line.
medianOf() { sort -n "$1" | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# 1. The empty game, in turns with the reference. The measuring loop is pinned, so what it starts is.
quitRun() {
  local out=$1
  shift
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || { echo failed >>"$out"; return; }
  end=$(date +%s%N)
  echo "$(((end - start) / 1000))" >>"$out"
}
export -f quitRun
taskset -c "$cpu" env -u DISPLAY -u WAYLAND_DISPLAY bash -c '
  set -eu
  work=$1 runs=$2
  shift 2
  cd "$work/quit"
  for ((run = 0; run < runs; run++)); do
    quitRun "$work/quit.lua" lua5.4 -e ""
    i=0
    for program in "$@"; do
      i=$((i + 1))
      quitRun "$work/quit.$i" "$program" main.cs
    done
  done' bash "$work" "$runs" "${programs[@]}"

echo
echo "exec to exit, main.cs = quit(); (microseconds, median of $runs)"
printf '  %-34s %10s\n' "lua5.4 -e ''" "$(medianOf "$work/quit.lua")"
first=""
for i in "${!programs[@]}"; do
  file="$work/quit.$((i + 1))"
  if grep -q failed "$file"; then
    printf '  %-34s %10s\n' "build $((i + 1))" "failed $(grep -c failed "$file") of $runs"
    continue
  fi
  median=$(medianOf "$file")
  [ -z "$first" ] && first=$median
  printf '  %-34s %10s   x%s of lua, x%s of build 1\n' "build $((i + 1))" "$median" \
    "$(awk -v a="$median" -v b="$(medianOf "$work/quit.lua")" 'BEGIN { printf "%.2f", a / b }')" \
    "$(awk -v a="$median" -v b="$first" 'BEGIN { printf "%.3f", a / b }')"
done

[ "$demoRuns" -gt 0 ] || exit 0

# 2. A game's first start: every script compiled and its compiled file written.
mkdir -p "$work/scripts/game"
for ((i = 0; i < scripts; i++)); do
  cat >"$work/scripts/game/part$i.cs" <<CS
\$Part$i::count = 0;
function Part$i::add(%amount) { \$Part$i::count += %amount; return \$Part$i::count; }
function Part$i::describe(%name) { return %name SPC "has" SPC \$Part$i::count SPC "points"; }
function part${i}Ready() { Part$i::add($i); echo(Part$i::describe("part $i")); }
CS
  echo "exec(\"game/part$i.cs\"); part${i}Ready();" >>"$work/scripts/main.cs"
done
echo 'quit();' >>"$work/scripts/main.cs"
taskset -c "$cpu" env -u DISPLAY -u WAYLAND_DISPLAY bash -c '
  set -eu
  work=$1 runs=$2
  shift 2
  for ((run = 0; run < runs; run++)); do
    i=0
    for program in "$@"; do
      i=$((i + 1))
      rm -rf "$work/copy"
      cp -r "$work/scripts" "$work/copy"
      cd "$work/copy"
      quitRun "$work/scripts.$i" "$python" "$work/cpuTime.py" "$work/scripts.$i.cpu" "$program" main.cs
      cd "$work"
    done
  done' bash "$work" "$demoRuns" "${programs[@]}"

echo
echo "a game of $scripts small scripts, first start to exit: CPU time / wall time (milliseconds, median of $demoRuns)"
first=""
for i in "${!programs[@]}"; do
  file="$work/scripts.$((i + 1))"
  if grep -q failed "$file" "$file.cpu"; then
    printf '  build %d  failed\n' "$((i + 1))"
    continue
  fi
  cpuTime=$(medianOf "$file.cpu")
  [ -z "$first" ] && first=$cpuTime
  printf '  build %d  CPU %8.1f  wall %8.1f   CPU x%s of build 1\n' "$((i + 1))" \
    "$(awk -v v="$cpuTime" 'BEGIN { print v / 1000 }')" "$(awk -v v="$(medianOf "$file")" 'BEGIN { print v / 1000 }')" \
    "$(awk -v a="$cpuTime" -v b="$first" 'BEGIN { printf "%.3f", a / b }')"
done

if ! command -v Xvfb >/dev/null; then
  echo "Xvfb is missing (apt-get install xvfb): no demo figures"
  exit 0
fi

# 3. The demo's first frame. The entry script beside main.cs (see the header for its clock).
cat >"$work/benchFirstFrame.cs" <<'CS'
function benchAfterFirstFrame()
{
   echo("BENCH first frame" SPC (isObject(Canvas) ? "canvas" : "no canvas"));
   quit();
}
$timeAdvance = 1;
exec("main.cs");
schedule(2, 0, "benchAfterFirstFrame");
CS

# demoRun PROGRAM CACHE OUT: one start of the demo from a fresh copy; appends "frame exit" in
# microseconds to OUT, or "failed", and the CPU time to OUT.cpu.
demoRun() {
  local program=$1 cache=$2 out=$3 copy="$work/demo"
  rm -rf "$copy"
  cp -r "$root/demo" "$copy"
  find "$copy" -name '*.dso' -delete
  cp "$work/benchFirstFrame.cs" "$copy/"
  local start frame end
  cd "$copy"
  start=$(date +%s%N)
  frame=$(MESA_SHADER_CACHE_DIR=$cache "$python" "$work/cpuTime.py" "$out.cpu" "$program" benchFirstFrame.cs 2>&1 |
    while IFS= read -r line; do
      case $line in *"BENCH first frame canvas"*) date +%s%N ;; esac
    done)
  end=$(date +%s%N)
  cd "$work"
  if [ -n "$frame" ]; then
    echo "$(((frame - start) / 1000)) $(((end - start) / 1000))" >>"$out"
  else
    echo failed >>"$out"
  fi
}
export -f demoRun
export root work

ZEMORA_XVFB_SCREEN=1280x1024x24 LIBGL_ALWAYS_SOFTWARE=1 "$root/tests/support/withXvfb.sh" \
  taskset -c "$cpu" bash -c '
  set -eu
  runs=$1
  shift
  # The warm cache: one untimed start of each build fills it.
  for program in "$@"; do demoRun "$program" "$work/warmCache" "$work/warmUp"; done
  for ((run = 0; run < runs; run++)); do
    i=0
    for program in "$@"; do
      i=$((i + 1))
      demoRun "$program" "$work/warmCache" "$work/warm.$i"
      rm -rf "$work/coldCache"
      demoRun "$program" "$work/coldCache" "$work/cold.$i"
    done
  done' bash "$demoRuns" "${programs[@]}"

echo
echo "the demo under Xvfb, exec to the step after the first frame / to exit (milliseconds, median of $demoRuns)"
for kind in warm cold; do
  first=""
  for i in "${!programs[@]}"; do
    file="$work/$kind.$((i + 1))"
    if [ ! -f "$file" ] || grep -q failed "$file"; then
      printf '  %-6s build %d  failed %s of %s\n' "$kind" "$((i + 1))" "$(grep -c failed "$file" 2>/dev/null || echo all)" "$demoRuns"
      continue
    fi
    cut -d' ' -f1 "$file" >"$file.frame"
    cut -d' ' -f2 "$file" >"$file.exit"
    frame=$(medianOf "$file.frame")
    exit=$(medianOf "$file.exit")
    [ -z "$first" ] && first=$frame
    printf '  %-6s build %d  first frame %8.1f  exit %8.1f  CPU %8.1f   frame x%s of build 1\n' "$kind" "$((i + 1))" \
      "$(awk -v v="$frame" 'BEGIN { print v / 1000 }')" "$(awk -v v="$exit" 'BEGIN { print v / 1000 }')" \
      "$(awk -v v="$(medianOf "$file.cpu")" 'BEGIN { print v / 1000 }')" \
      "$(awk -v a="$frame" -v b="$first" 'BEGIN { printf "%.3f", a / b }')"
  done
done
