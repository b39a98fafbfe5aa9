#!/bin/sh
# The drawing benchmark's engine frame beside SDL2's (bench/drawBench.cpp says how both draw the
# same pixels) under one virtual X server with Mesa's llvmpipe, pinned to one CPU. Each run is a
# fresh process in which the two sides take turns (Google Benchmark's random interleaving of
# REPEATS repetitions each). A process keeps its own speed for its life (where its buffers landed
# in memory: both sides of one process may draw a third faster than in the next), so runs are
# processes; each run's ratio compares the sides at one speed, and the median of those ratios is
# the figure that moves least. The rasteriser works on the drawing thread (LP_NUM_THREADS=0 unless
# set), so one CPU holds all of it. Prints each run's medians and ratio, then each side's median
# over every repetition, the ratio of those medians and the median of the runs' ratios.
# Usage: bench/runDrawPair.sh <build folder> [runs] [cpu] [benchmark pair, e.g. 'DglText|SdlText'] [repeats]
set -eu
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-7}
cpu=${3:-3}
pair=${4:-DglFrame|SdlFrame}
repeats=${5:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
export LP_NUM_THREADS="${LP_NUM_THREADS:-0}" LIBGL_ALWAYS_SOFTWARE=1
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); LP_NUM_THREADS=$LP_NUM_THREADS; cpu $cpu"

"$here/../tests/support/withXvfb.sh" sh -c '
   for run in $(seq '"$runs"'); do
      taskset -c '"$cpu"' "'"$build"'/bench/bench_drawBench" --benchmark_filter="^('"$pair"')/" \
         --benchmark_repetitions='"$repeats"' --benchmark_enable_random_interleaving=true \
         --benchmark_format=json > "'"$work"'/run$run.json" 2>/dev/null
   done'

/usr/bin/python3 - "$work" "$runs" <<'PY'
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])
every, ratios = {}, []
for run in range(1, runs + 1):
    times, counters = {}, {}
    for b in json.load(open(f"{work}/run{run}.json"))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["name"].split("/")[0]
        times.setdefault(name, []).append(b["real_time"])
        for key in ("differingPixels", "litPixels", "glCallsPerFrame", "drawArraysPerFrame"):
            if key in b:
                counters[key] = int(b[key])
    for name, values in times.items():
        every.setdefault(name, []).extend(values)
    line = f"run {run}: " + "  ".join(f"{name} {statistics.median(v):.1f} ms" for name, v in sorted(times.items()))
    if len(times) == 2:
        engine = next((n for n in sorted(times) if n.startswith("Dgl")), sorted(times)[0])
        peer = next(n for n in times if n != engine)
        ratios.append(statistics.median(times[engine]) / statistics.median(times[peer]))
        line += f"  ratio {ratios[-1]:.2f}"
    print(line + "  " + " ".join(f"{k}={v}" for k, v in sorted(counters.items())))
medians = {name: statistics.median(v) for name, v in every.items()}
for name in sorted(medians):
    print(f"{name}: median {medians[name]:.1f} ms over {len(every[name])} repetitions")
names = sorted(medians)
if len(names) == 2:
    engine = next((n for n in names if n.startswith("Dgl")), names[0])
    peer = next(n for n in names if n != engine)
    print(f"ratio {engine}/{peer}: {medians[engine] / medians[peer]:.2f} of the medians, "
          f"{statistics.median(ratios):.2f} the median of {len(ratios)} runs' ratios")
PY
