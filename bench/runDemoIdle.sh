#!/bin/sh
# How much of one processor the demo's title screen takes while nobody touches it, under a virtual
# X server (Mesa's llvmpipe draws). The demo runs from a copy of its folder; once its window is
# open and the intro has played and been hidden, the processor time of the process (every thread,
# the renderer's included) is read over a stretch of wall time and printed as a share of one CPU,
# once per run, then the median.
# Usage: bench/runDemoIdle.sh <build folder> [runs] [seconds] [cpu list]
set -eu
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-3}
seconds=${3:-10}
cpus=${4:-0-7}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
. "$here/../tests/support/waitUntil.sh"

tick=$(getconf CLK_TCK)
cpuTicks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
shares=""
run=0
while [ "$run" -lt "$runs" ]; do
  run=$((run + 1))
  rm -rf "$work/game" "$work/home"
  cp -r "$here/../demo" "$work/game"
  find "$work/game" -name '*.dso' -delete
  # The title says when the intro is over and its control hidden.
  cat > "$work/game/idle.cs" <<'CS'
exec("main.cs");
function Idle::report() { if (DemoVideo.isVisible()) schedule(100, 0, "Idle::report"); else echo("IDLE TITLE"); }
Idle::report();
CS
  ALSOFT_DRIVERS=null ZEMORA_AUTO_ANSWER=1 XDG_DATA_HOME="$work/home" \
    xvfb-run -a -s "-screen 0 800x600x24" taskset -c "$cpus" "$build/zemora" -project "$work/game" idle.cs \
    > "$work/out.log" 2>&1 &
  runner=$!
  pid=""
  found() { pid=$(pgrep -n -f -- "-project $work/game" || true); [ -n "$pid" ] && grep -q "IDLE TITLE" "$work/out.log"; }
  if ! waitUntil 120 found; then
    echo "run $run: the title never settled"; cat "$work/out.log"; kill "$runner" 2>/dev/null || true; exit 1
  fi
  before=$(cpuTicks "$pid"); start=$(date +%s.%N)
  sleep "$seconds"
  after=$(cpuTicks "$pid"); end=$(date +%s.%N)
  share=$(awk -v a="$before" -v b="$after" -v s="$start" -v e="$end" -v t="$tick" 'BEGIN { printf "%.1f", 100 * (b - a) / t / (e - s) }')
  echo "run $run: the idle title took $share% of one CPU over $seconds s"
  shares="$shares $share"
  kill "$pid" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
done
echo "$shares" | tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { printf "median: %.1f%% of one CPU\n", v[int((NR + 1) / 2)] }'
