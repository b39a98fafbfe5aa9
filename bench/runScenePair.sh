#!/bin/sh
# One bench scene beside its LOVE 11 peer on one virtual X server (Mesa's llvmpipe), both pinned to
# the same CPU, each printing its median frame time; the engine also counts the OpenGL calls of one
# frame when its scene logs them. The scene folder holds the engine's main.cs (its "$Warmup" and
# "$Timed" frame counts are replaced by the ones given) and the peer in love/; both draw the same
# generated 32 x 32 image. The frame clock all bench scenes share (sceneFrameClock.cs) is copied
# beside the engine's main.cs. A scene that saves its window after the warm-up (screen.png) has its
# lit pixels counted, for the peer's own count to be compared with: both must cover the window
# alike for their times to compare.
# Usage: bench/runScenePair.sh <scene folder> <warm-up frames> <timed frames> <build folder> [runs] [cpu]
set -eu
scene=${1:?scene folder}
warmup=${2:?warm-up frames}
timed=${3:?timed frames}
build=$(cd "${4:?build folder}" && pwd)
runs=${5:-5}
cpu=${6:-2}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

sed -e "s/^\$Warmup = 100;/\$Warmup = $warmup;/" -e "s/^\$Timed = 1000;/\$Timed = $timed;/" \
   "$here/$scene/main.cs" > "$work/main.cs"
cp "$here/sceneFrameClock.cs" "$work/"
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
      if [ -f "'"$work"'/screen.png" ]; then
         /usr/bin/python3 -c "import sys; from PIL import Image; i = Image.open(sys.argv[1]).convert(\"RGB\"); print(\"zemora lit pixels\", sum(1 for p in i.getdata() if p != (0, 0, 0)))" "'"$work"'/screen.png"
         rm -f "'"$work"'/screen.png"
      fi
      if [ -f "'"$work"'/gl_log.txt" ]; then
         echo "zemora GL calls in one frame: $(wc -l < "'"$work"'/gl_log.txt")"
      fi
      taskset -c '"$cpu"' love "'"$here"'/'"$scene"'/love" 2>&1 | grep "frame median\|lit pixels"
   done'
