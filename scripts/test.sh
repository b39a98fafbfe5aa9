#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test in four phases: the
# release build, the sanitizer build, a short run of each fuzz target and the heap's tests under
# ThreadSanitizer. Every phase runs even when
# an earlier one failed; the end shows each phase's verdict and time, and the exit status is
# non-zero when any phase failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" || { echo "test.sh: installing the packages failed" >&2; exit 1; }
export ZEMORA_AUTO_ANSWER=1 LC_ALL=C
jobs=$(nproc)
start=$SECONDS

# ctest DIR [ctest options...]: runs a build tree's tests; their output also goes to DIR/ctest.log,
# whose summary line the table below reads.
runTests() {
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") 2>&1 | tee "$dir/ctest.log"
}

release() {
  bash "$root/scripts/build.sh" "$root/build" &&
    runTests "$root/build"
}

# One sanitizer tree, built with clang, serves two phases: the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets, which need clang's coverage instrumentation.
# Clang compiles the sanitized engine three to four times faster than g++, and one tree instead of
# two halves what is left: on a two-core machine these builds are most of the run.
sanitizers() {
  CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$root/build-san" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEMORA_SANITIZE=ON -DZEMORA_FUZZ=ON -DZEMORA_BENCH=OFF -DZEMORA_FUZZ_SECONDS="${ZEMORA_FUZZ_SECONDS:-10}" &&
    ASAN_OPTIONS=detect_leaks=0 runTests "$root/build-san" -E '^fuzz/'
}

# The fuzz targets of the sanitizer tree, each for a short run over its seeds.
fuzz() {
  ASAN_OPTIONS=detect_leaks=0 runTests "$root/build-san" -R '^fuzz/'
}

# The heap's tests under ThreadSanitizer, in a tree of their own: unlike the sanitizer tree above,
# it keeps the engine's allocator, whose per-thread caches and lock are what it checks.
heapThreads() {
  CC=clang CXX=clang++ ZEMORA_BUILD_TARGET=test_platform bash "$root/scripts/build.sh" "$root/build-tsan" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMORA_TSAN=ON -DZEMORA_BENCH=OFF &&
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
      runTests "$root/build-tsan" -R '^platform\.(MemoryManagerTest|Memory|ThreadHeapCache)\.'
}

names=() verdicts=() times=() counts=()
passedTests=0 failedTests=0 failedPhases=0
# phase NAME FUNCTION DIR TITLE: runs one phase and records how it went.
phase() {
  local name=$1 function=$2 dir=$3 title=$4 began=$SECONDS verdict=passed count="-"
  echo "== $title"
  rm -f "$dir/ctest.log"
  "$function" || verdict=FAILED
  # "100% tests passed, 0 tests failed out of 1022"
  local summary
  summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$dir/ctest.log" 2>/dev/null | tail -n 1)
  if [[ -n "$summary" ]]; then
    local failed total
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of.*/\1/' <<<"$summary")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$summary")
    passedTests=$((passedTests + total - failed))
    failedTests=$((failedTests + failed))
    count="$((total - failed))/$total"
  elif [[ $verdict == passed ]]; then
    verdict=FAILED # no test ran
  fi
  [[ $verdict == passed ]] || failedPhases=$((failedPhases + 1))
  names+=("$name") verdicts+=("$verdict") times+=("$((SECONDS - began))") counts+=("$count")
}

phase release release "$root/build" "release build"
phase sanitizers sanitizers "$root/build-san" \
  "sanitizer build (clang: AddressSanitizer + UndefinedBehaviorSanitizer, system allocator)"
phase fuzz fuzz "$root/build-san" "fuzz targets (from the sanitizer build)"
phase heapThreads heapThreads "$root/build-tsan" "the heap's tests under ThreadSanitizer (engine allocator)"

echo
echo "== summary"
printf '%-12s %-8s %8s %12s\n' phase verdict seconds "tests passed"
for i in "${!names[@]}"; do
  printf '%-12s %-8s %8s %12s\n' "${names[$i]}" "${verdicts[$i]}" "${times[$i]}" "${counts[$i]}"
done
printf '%-12s %-8s %8s\n' all "$( ((failedPhases == 0)) && echo passed || echo FAILED)" "$((SECONDS - start))"
echo "tests: $passedTests passed, $failedTests failed"
((failedPhases == 0))
