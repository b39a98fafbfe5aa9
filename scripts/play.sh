#!/usr/bin/env bash
# play.sh [GAME_DIR] [args...]: installs what is missing of what building and running a game
# needs, builds the engine and runs a game (the demo game by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# The engine's packages alone: the tests' and benchmarks' are scripts/test.sh's business.
bash "$root/scripts/install-deps.sh" engine
# The engine alone, compiled in batches of files: a first build is some 70 steps instead of 500.
# These are the options scripts/test.sh gives its release tree in the same folder, so neither
# script makes the other configure the tree again or compile anything anew.
buildOptions=(-DZEMORA_TEST_PROGRAMS=heap -DZEMORA_UNITY=ON)
if [ ! -f "$root/build/build.ninja" ]; then
  echo "play.sh: building the engine, some 70 steps: a first build takes some 400 processor-seconds," \
    "three to four minutes on two idle cores (longer on a busy machine)"
  options=("${buildOptions[@]}")
else
  options=() # configured already (by this script or by scripts/test.sh): leave its settings
fi
# One line of progress: steps done of all, the share done, the time taken so far.
export NINJA_STATUS=${NINJA_STATUS:-"[%f/%t %p %es] "}
ZEMORA_BUILD_TARGET=zemora bash "$root/scripts/build.sh" "$root/build" "${options[@]}"
game=${1:-$root/demo}
[ $# -gt 0 ] && shift
exec "$root/build/zemora" -project "$game" "$@"
