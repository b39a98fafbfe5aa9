#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test: the release build,
# the sanitizer build and a short run of each fuzz target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
export ZEMORA_AUTO_ANSWER=1 LC_ALL=C
jobs=$(nproc)
start=$SECONDS

echo "== release build"
bash "$root/scripts/build.sh" "$root/build"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

echo "== sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer, system allocator)"
bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMORA_SANITIZE=ON -DZEMORA_BENCH=OFF
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j "$jobs" -E '^fuzz/')

echo "== fuzz targets"
CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMORA_FUZZ=ON -DZEMORA_BENCH=OFF \
  -DZEMORA_FUZZ_SECONDS="${ZEMORA_FUZZ_SECONDS:-10}"
(cd "$root/build-fuzz" && ctest --output-on-failure -j "$jobs")

echo "== all tests passed in $((SECONDS - start)) s"
