#!/bin/sh
# The particle scene beside LOVE 11 on one virtual X server (Mesa's llvmpipe), both pinned to the
# same CPU: an effect of 10,000 live particles of one 32 x 32 image beside a ParticleSystem of as
# many, in a 1024 x 768 window; the median frame time of each over 1,000 frames after warm-up.
# Usage: bench/runParticleBench.sh <build folder> [runs] [cpu]
# PARTICLE_BENCH_WARMUP and PARTICLE_BENCH_FRAMES (100 and 1,000) shorten a run on a slow machine.
set -eu
export PARTICLE_BENCH_WARMUP=${PARTICLE_BENCH_WARMUP:-100}
export PARTICLE_BENCH_FRAMES=${PARTICLE_BENCH_FRAMES:-1000}
exec "$(dirname "$0")/runScenePair.sh" particleScene "$PARTICLE_BENCH_WARMUP" "$PARTICLE_BENCH_FRAMES" "$@"
