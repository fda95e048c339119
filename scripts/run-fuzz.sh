#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) into ./build-fuzz and runs each
# for a fixed time on a copy of its seed corpus in fuzz/corpus/<target>/, so that the checked-in
# corpus never changes. Prints the executions and seconds of every target; exits non-zero when
# a target finds a problem (its input is kept in build-fuzz/fuzz-runs/<target>/).
#
# Environment: WARBLEX_FUZZ_SECONDS (default 20) per target, WARBLEX_FUZZ_BUILD_DIR (default
# build-fuzz), WARBLEX_FUZZ_TARGETS (default: all, space-separated).
# Needs the packages of scripts/setup.sh (clang, libclang-rt-14-dev, libfuzzer-14-dev).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${WARBLEX_FUZZ_SECONDS:-20}
build_dir=${WARBLEX_FUZZ_BUILD_DIR:-build-fuzz}
all_targets="nidaq_wav_fuzz daqmx_store_fuzz identity_base64_fuzz iom_loader_fuzz session_fuzz"
read -r -a targets <<<"${WARBLEX_FUZZ_TARGETS:-$all_targets}"

# The longest input each target is given: WAVs long enough to span several of the reader's
# blocks, texts of a few kilobytes, module files a little longer than the seed libraries.
max_len_of() {
  case "$1" in
    nidaq_wav_fuzz) echo 20000 ;;
    identity_base64_fuzz) echo 512 ;;
    *) echo 4096 ;;
  esac
}

# Only the fuzz targets and what they link are built.
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DWARBLEX_FUZZ=ON -DWARBLEX_BUILD_TESTS=OFF -DWARBLEX_BUILD_BENCH=OFF -DWARBLEX_SANITIZE= -DWARBLEX_WERROR=ON
cmake --build "$build_dir" --parallel "$(nproc)" --target "${targets[@]}"

# UBSan reports are findings (the targets are built with -fno-sanitize-recover); show where.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

runs_dir=$build_dir/fuzz-runs
failed=0
summary=()
for target in "${targets[@]}"; do
  work=$runs_dir/$target
  rm -rf "$work"
  mkdir -p "$work/corpus"
  cp fuzz/corpus/"$target"/* "$work/corpus/"
  echo "== $target: ${seconds} s on a copy of fuzz/corpus/$target"
  start=$(date +%s.%N)
  status=0
  "$build_dir/fuzz/$target" -max_total_time="$seconds" -max_len="$(max_len_of "$target")" \
    -timeout=30 -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" \
    >"$work/log" 2>&1 || status=$?
  elapsed=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.1f", e - s }')
  executions=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$work/log" | tail -n 1 |
    awk '{ print $2 }')
  if [ "$status" -eq 0 ]; then
    result=clean
  else
    result="FINDING (exit $status), see $work"
    failed=1
    grep -E '^(==[0-9]+==ERROR|SUMMARY|iom_loader_fuzz:|artifact_prefix)' "$work/log" || true
  fi
  line="$target: ${executions:-?} executions in ${elapsed} s: $result"
  echo "$line"
  summary+=("$line")
done

echo "== fuzzing summary"
printf '%s\n' "${summary[@]}"
exit "$failed"
