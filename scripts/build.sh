#!/usr/bin/env bash
# build.sh DIR [cmake options...]: configures and builds the project into DIR with Ninja.
# ZEMORA_BUILD_TARGET names one target to build instead of everything; ZEMORA_BUILD_JOBS caps the
# parallel jobs (all processors by default).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
# ccache keys on paths below the base directory relative to it, so a fresh clone elsewhere still hits.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "$@"
elif [ $# -gt 0 ]; then
  cmake "$dir" "$@" > /dev/null
fi
cmake --build "$dir" -j "${ZEMORA_BUILD_JOBS:-$(nproc)}" ${ZEMORA_BUILD_TARGET:+--target "$ZEMORA_BUILD_TARGET"}
