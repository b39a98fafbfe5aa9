#!/usr/bin/env bash
# runSceneKindsBench.sh [BUILD_DIR] : frame times of the 2D scene's text objects and 3D shapes, run
# by hand under a virtual X server (never by CI). Each side runs RUNS times (default 5), pinned to
# one CPU (PIN_CPU, default 2), as a fresh process; the medians of the runs are printed with their
# ratios:
#   - 100 text objects of 40 characters (bench/sceneKinds/main.cs, kind "text") beside LÖVE 11
#     drawing the same strings with love.graphics.printf (bench/loveText);
#   - 100 z2dShape3D objects of the shape writer's cube (kind "shapes") beside the same scene with
#     100 plain scene objects (kind "plain"), which draw nothing: the cost of the shapes alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-5}
cpu=${PIN_CPU:-2}
zemora="$build/zemora"
[ -x "$zemora" ] || { echo "$zemora is missing: build the project first" >&2; exit 1; }
command -v love >/dev/null || { echo "love is missing (apt-get install love)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/bench/sceneKinds/main.cs" "$work/sceneKinds.cs"
python3 -c "import sys; sys.path.insert(0, sys.argv[1]); import dtsWriter as d
open(sys.argv[2] + '/cube.dts', 'wb').write(d.write_shape(d.cube()))" "$root/tests/ts" "$work"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

zemoraRuns() {
  local kind=$1
  printf '$Bench::kind = "%s";\nexec("sceneKinds.cs");\n' "$kind" > "$work/main.cs"
  for _ in $(seq "$runs"); do
    (cd "$work" && ZEMORA_AUTO_ANSWER=1 taskset -c "$cpu" "$root/tests/support/withXvfb.sh" "$zemora") 2>&1 |
      sed -n 's/^zemora .* frame median \([0-9.]*\) ms$/\1/p'
  done | median
}

loveRuns() {
  for _ in $(seq "$runs"); do
    taskset -c "$cpu" "$root/tests/support/withXvfb.sh" love "$root/bench/loveText" 2>&1 |
      sed -n 's/^love text frame median \([0-9.]*\) ms$/\1/p'
  done | median
}

text=$(zemoraRuns text)
love=$(loveRuns)
shapes=$(zemoraRuns shapes)
plain=$(zemoraRuns plain)
printf '100 text objects, 40 characters: zemora %s ms, LOVE printf %s ms, ratio %s\n' "$text" "$love" \
  "$(awk -v a="$text" -v b="$love" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')"
printf '100 cubes as z2dShape3D: %s ms; 100 plain objects: %s ms; ratio %s\n' "$shapes" "$plain" \
  "$(awk -v a="$shapes" -v b="$plain" 'BEGIN { printf "%.2f", (b > 0) ? a / b : 0 }')"
