#!/bin/sh
# The particle scene beside LOVE 11 on one virtual X server (Mesa's llvmpipe), both pinned to the
# same CPU: an effect of 10,000 live particles of one 32 x 32 image beside a ParticleSystem of as
# many, in a 1024 x 768 window; the median frame time of each over 1,000 frames after warm-up.
# Usage: bench/runParticleBench.sh <build folder> [runs] [cpu]
# PARTICLE_BENCH_WARMUP and PARTICLE_BENCH_FRAMES (100 and 1,000) shorten a run on a slow machine.
set -eu
export PARTICLE_BENCH_WARMUP=${PARTICLE_BENCH_WARMUP:-100}
export PARTICLE_BENCH_FRAMES=${PARTICLE_BENCH_FRAMES:-1000}
build=$(cd "${1:?build folder}" && pwd)
runs=${2:-5}
cpu=${3:-2}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

sed -e "s/^\$Warmup = 100;/\$Warmup = $PARTICLE_BENCH_WARMUP;/" -e "s/^\$Timed = 1000;/\$Timed = $PARTICLE_BENCH_FRAMES;/" \
   "$here/particleScene/main.cs" > "$work/main.cs"
/usr/bin/python3 - "$work" <<'PY'
import sys
from PIL import Image
image = Image.new("RGBA", (32, 32))
pixels = image.load()
for y in range(32):
    for x in range(32):
        pixels[x, y] = (x * 8 % 256, y * 8 % 256, 128, 255 if x + y < 40 else 128)
image.save(sys.argv[1] + "/sprite32.png")
PY

"$here/../tests/support/withXvfb.sh" sh -c '
   for run in $(seq '"$runs"'); do
      (cd "'"$work"'" && rm -f gl_log.txt && ZEMORA_AUTO_ANSWER=1 ALSOFT_DRIVERS=null \
         taskset -c '"$cpu"' "'"$build"'/zemora" -project "'"$work"'" 2>&1 | grep "frame median")
      if [ -f "'"$work"'/gl_log.txt" ]; then
         echo "zemora GL calls in one frame: $(wc -l < "'"$work"'/gl_log.txt")"
      fi
      taskset -c '"$cpu"' love "'"$here"'/particleScene/love" 2>&1 | grep "frame median"
   done'
