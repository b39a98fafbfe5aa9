#!/usr/bin/env bash
# test.sh: installs what is missing, builds everything and runs every test in three phases: the
# release build, the sanitizer build and a short run of each fuzz target. Every phase runs even when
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

# The sanitizer build is optimised as AddressSanitizer advises (-O1) with line tables only (-g1,
# enough for file and line in its reports): half the compile time of -O2 -g, which on a two-core
# machine is most of the whole run.
sanitizers() {
  bash "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEMORA_SANITIZE=ON \
    -DZEMORA_BENCH=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" &&
    ASAN_OPTIONS=detect_leaks=0 runTests "$root/build-asan" -E '^fuzz/'
}

fuzz() {
  CC=clang CXX=clang++ bash "$root/scripts/build.sh" "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZEMORA_FUZZ=ON -DZEMORA_BENCH=OFF -DZEMORA_FUZZ_SECONDS="${ZEMORA_FUZZ_SECONDS:-10}" &&
    runTests "$root/build-fuzz"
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
phase sanitizers sanitizers "$root/build-asan" \
  "sanitizer build (AddressSanitizer + UndefinedBehaviorSanitizer, system allocator)"
phase fuzz fuzz "$root/build-fuzz" "fuzz targets"

echo
echo "== summary"
printf '%-12s %-8s %8s %12s\n' phase verdict seconds "tests passed"
for i in "${!names[@]}"; do
  printf '%-12s %-8s %8s %12s\n' "${names[$i]}" "${verdicts[$i]}" "${times[$i]}" "${counts[$i]}"
done
printf '%-12s %-8s %8s\n' all "$( ((failedPhases == 0)) && echo passed || echo FAILED)" "$((SECONDS - start))"
echo "tests: $passedTests passed, $failedTests failed"
((failedPhases == 0))
