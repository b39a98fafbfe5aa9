#!/usr/bin/env bash
# play.sh [GAME_DIR] [args...]: installs what is missing, builds the engine and runs a game
# (the demo game by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
ZEMORA_BUILD_TARGET=zemora bash "$root/scripts/build.sh" "$root/build"
game=${1:-$root/demo}
[ $# -gt 0 ] && shift
exec "$root/build/zemora" -project "$game" "$@"
