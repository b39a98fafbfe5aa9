#!/bin/sh
# The sprite scene beside LOVE 11 on one virtual X server (Mesa's llvmpipe), both pinned to the
# same CPU: 10,000 moving sprites of one 32 x 32 image in a 1024 x 768 window, the median frame
# time of each over 1,000 frames after warm-up, and the OpenGL calls of one engine frame.
# Usage: bench/runSpriteBench.sh <build folder> [runs] [cpu]
# SPRITE_BENCH_WARMUP and SPRITE_BENCH_FRAMES (100 and 1,000) shorten a run on a slow machine.
set -eu
export SPRITE_BENCH_WARMUP=${SPRITE_BENCH_WARMUP:-100}
export SPRITE_BENCH_FRAMES=${SPRITE_BENCH_FRAMES:-1000}
exec "$(dirname "$0")/runScenePair.sh" spriteScene "$SPRITE_BENCH_WARMUP" "$SPRITE_BENCH_FRAMES" "$@"
