#!/usr/bin/env bash
# Sets up and builds the project (scripts/setup.sh), then runs the whole test suite three times:
# in the normal build, in an AddressSanitizer + UndefinedBehaviorSanitizer build (leak checking
# on) and in a ThreadSanitizer build; then runs every fuzz target for a short, fixed time.
#
# WARBLEX_TEST_BUILDS limits the runs, e.g. WARBLEX_TEST_BUILDS="normal" for a quick check;
# the default is "normal asan tsan fuzz".
set -euo pipefail
cd "$(dirname "$0")/.."
builds=${WARBLEX_TEST_BUILDS:-normal asan tsan fuzz}
jobs=$(nproc)

bash scripts/setup.sh

# The sanitizer builds optimise lightly and keep only line tables (-O1 -g1): the reports still
# name functions and lines, and the two builds compile in about two thirds of the time that
# RelWithDebInfo's -O2 -g takes.
sanitizer_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1"
                 "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" -DWARBLEX_WERROR=ON
                 -DWARBLEX_BUILD_BENCH=OFF)

passed=0
run_suite() {
  local dir=$1
  local log="$dir/ctest-summary.log"
  echo "=== test suite: $dir"
  ctest --test-dir "$dir" --output-on-failure --parallel "$jobs" --timeout 900 | tee "$log"
  local count
  count=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$log")
  passed=$((passed + ${count:-0}))
}

for build in $builds; do
  case "$build" in
    normal)
      run_suite "${WARBLEX_BUILD_DIR:-build}"
      ;;
    asan)
      cmake -S . -B build-asan -G Ninja -DWARBLEX_SANITIZE=address "${sanitizer_flags[@]}"
      cmake --build build-asan --parallel "$jobs"
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        run_suite build-asan
      ;;
    tsan)
      cmake -S . -B build-tsan -G Ninja -DWARBLEX_SANITIZE=thread "${sanitizer_flags[@]}"
      cmake --build build-tsan --parallel "$jobs"
      TSAN_OPTIONS=second_deadlock_stack=1 run_suite build-tsan
      ;;
    fuzz)
      if [ -f scripts/run-fuzz.sh ]; then bash scripts/run-fuzz.sh; fi
      ;;
    *)
      echo "unknown build '$build' in WARBLEX_TEST_BUILDS" >&2
      exit 2
      ;;
  esac
done

# One closing line over every suite that ran (a failing suite has ended the script already).
echo "$passed passed, 0 failed"
