#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test in four phases:
#   release      the optimised build (GCC): the engine, the game, the benchmarks (compiled, so
#                they keep building) and the script tests; with them the tests that need the
#                engine's own allocator, which the sanitizer build replaces;
#   sanitizers   every test under AddressSanitizer and UndefinedBehaviorSanitizer (clang);
#   fuzz         a short run of each fuzz target, from the sanitizer build;
#   heapThreads  the heap's tests under ThreadSanitizer: the heap's files compiled once more with
#                it in the release tree, linked with the rest of the engine as compiled there.
# Every phase runs even when an earlier one failed; the end shows each phase's verdict, time and
# test cases, and the exit status is non-zero when any phase failed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh" engine tests || { echo "test.sh: installing the packages failed" >&2; exit 1; }
export ZEMORA_AUTO_ANSWER=1 LC_ALL=C
jobs=$(nproc)
start=$SECONDS

# runTests DIR [ctest options...]: runs a build tree's tests; their output also goes to DIR/ctest.log,
# which the table below reads, and GoogleTest's result files to DIR/tests/gtest-results.
runTests() {
  local dir=$1
  shift
  rm -rf "$dir/tests/gtest-results" && mkdir -p "$dir/tests/gtest-results"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") 2>&1 | tee "$dir/ctest.log"
}

release() {
  bash "$root/scripts/build.sh" "$root/build" -DZEMORA_TEST_PROGRAMS=heap -DZEMORA_UNITY=ON &&
    runTests "$root/build" -E '^heapThreads\.'
}

# One sanitizer tree, built with clang, serves two phases: the tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the fuzz targets, which need clang's coverage instrumentation.
# Its programs share one engine library instead of linking the engine each.
sanitizers() {
  CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$root/build-san" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEMORA_SANITIZE=ON -DZEMORA_FUZZ=ON -DZEMORA_BENCH=OFF -DZEMORA_SHARED_ENGINE=ON -DZEMORA_UNITY=ON \
    -DZEMORA_FUZZ_SECONDS="${ZEMORA_FUZZ_SECONDS:-10}" &&
    ASAN_OPTIONS=detect_leaks=0 runTests "$root/build-san" -E '^fuzz/'
}

# The fuzz targets of the sanitizer tree, each for a short run over its seeds.
fuzz() {
  ASAN_OPTIONS=detect_leaks=0 runTests "$root/build-san" -R '^fuzz/'
}

# The heap's tests under ThreadSanitizer, built by the release phase.
heapThreads() {
  runTests "$root/build" -R '^heapThreads\.'
}

names=() verdicts=() times=() counts=()
# The lines of a failed phase's log that say what failed: sanitizer and fuzzer reports with the
# engine's and the tests' frames, the input a fuzzer saved, failed assertions and failed tests.
reportLines='ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|LeakSanitizer|ThreadSanitizer|libFuzzer)|SUMMARY: |runtime error:|^ *#[0-9]+ 0x[0-9a-f]+ in .*/(engine|tests)/|Test unit written to|^Base64: |: Failure$|\*\*\*(Failed|Timeout|Exception)'
reports=$(mktemp)
passedTests=0 failedTests=0 failedPhases=0
# phase NAME FUNCTION DIR TITLE: runs one phase and records how it went.
phase() {
  local name=$1 function=$2 dir=$3 title=$4 began=$SECONDS verdict=passed count="-"
  echo "== $title"
  rm -f "$dir/ctest.log"
  "$function" || verdict=FAILED
  # "100% tests passed, 0 tests failed out of 1022"
  if grep -qE '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$dir/ctest.log" 2>/dev/null; then
    local passed failed
    read -r passed failed < <(python3 "$root/scripts/countCases.py" "$dir/ctest.log" "$dir/tests/gtest-results")
    passedTests=$((passedTests + passed))
    failedTests=$((failedTests + failed))
    count="$passed/$((passed + failed))"
  elif [[ $verdict == passed ]]; then
    verdict=FAILED # no test ran
  fi
  if [[ $verdict != passed ]]; then
    failedPhases=$((failedPhases + 1))
    grep -E "$reportLines" "$dir/ctest.log" 2>/dev/null | head -n 40 | sed "s|^|$name: |" >> "$reports"
  fi
  names+=("$name") verdicts+=("$verdict") times+=("$((SECONDS - began))") counts+=("$count")
}

phase release release "$root/build" "release build (GCC: engine, benchmarks, script tests, the engine allocator's tests)"
phase sanitizers sanitizers "$root/build-san" \
  "sanitizer build (clang: AddressSanitizer + UndefinedBehaviorSanitizer, system allocator)"
phase fuzz fuzz "$root/build-san" "fuzz targets (from the sanitizer build)"
phase heapThreads heapThreads "$root/build" "the heap's tests under ThreadSanitizer (engine allocator)"

# The reports of what failed, once more just above the summary: a long log is often seen only by
# its end, and a sanitizer's or fuzzer's report sits deep inside a test's output.
if [[ -s $reports ]]; then
  echo
  echo "== failure reports"
  cat "$reports"
fi
rm -f "$reports"

echo
echo "== summary"
printf '%-12s %-8s %8s %12s\n' phase verdict seconds "tests passed"
for i in "${!names[@]}"; do
  printf '%-12s %-8s %8s %12s\n' "${names[$i]}" "${verdicts[$i]}" "${times[$i]}" "${counts[$i]}"
done
printf '%-12s %-8s %8s\n' all "$( ((failedPhases == 0)) && echo passed || echo FAILED)" "$((SECONDS - start))"
echo "tests: $passedTests passed, $failedTests failed"
((failedPhases == 0))
