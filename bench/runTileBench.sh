#!/bin/sh
# The tile scene beside LOVE 11 on one virtual X server (Mesa's llvmpipe), both pinned to the same
# CPU: a static, an animated and a turned layer of 32 x 32 tiles from one 256 x 32 sheet filling a
# 1920 x 1080 window, the median frame time of each over the timed frames after warm-up, the
# texture binds and draw calls of one engine frame (from its GL call log) and LOVE's draw calls.
# Usage: bench/runTileBench.sh <build folder> [runs] [cpu]
# TILE_BENCH_WARMUP and TILE_BENCH_FRAMES (20 and 100) change the frame counts.
set -eu
export TILE_BENCH_WARMUP=${TILE_BENCH_WARMUP:-20}
export TILE_BENCH_FRAMES=${TILE_BENCH_FRAMES:-100}
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-5}
cpu=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

sed -e "s/^\$Warmup = 20;/\$Warmup = $TILE_BENCH_WARMUP;/" -e "s/^\$Timed = 100;/\$Timed = $TILE_BENCH_FRAMES;/" \
   "$here/tileScene/main.cs" > "$work/main.cs"
cp "$here/sceneFrameClock.cs" "$work/"
# Eight 32 x 32 frames side by side, each its own colour with a pattern inside, opaque.
/usr/bin/python3 - "$work" <<'PY'
import sys
from PIL import Image
image = Image.new("RGBA", (256, 32))
pixels = image.load()
for frame in range(8):
    for y in range(32):
        for x in range(32):
            pixels[frame * 32 + x, y] = (frame * 32, x * 8 % 256, y * 8 % 256, 255)
image.save(sys.argv[1] + "/tiles32.png")
PY
export TILE_BENCH_IMAGE="$work/tiles32.png"

ZEMORA_XVFB_SCREEN=1920x1080x24 "$here/../tests/support/withXvfb.sh" sh -c '
   for run in $(seq '"$runs"'); do
      (cd "'"$work"'" && rm -f gl_log.txt && ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null \
         taskset -c '"$cpu"' "'"$build"'/zemora" -project "'"$work"'" 2>&1 | grep "frame median")
      if [ -f "'"$work"'/gl_log.txt" ]; then
         echo "zemora one frame: $(grep -c "glBindTexture" "'"$work"'/gl_log.txt") texture binds," \
            "$(grep -c -E "glDraw(Arrays|Elements|RangeElements)|glEnd\b" "'"$work"'/gl_log.txt") draw calls"
      fi
      taskset -c '"$cpu"' love "'"$here"'/tileScene/love" 2>&1 | grep "frame median"
   done'
