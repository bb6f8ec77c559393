#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for MINUTES, one after the
# other, then prints each target's runs and coverage.
#   tests/fuzz/run.sh [MINUTES] [TARGET...]      e.g. tests/fuzz/run.sh 10 vcard_file
# MINUTES defaults to 10; without targets every fuzz_<name>.cpp runs.
# CW_FUZZ_BUILD names the build folder (build/fuzz). Inputs the fuzzer
# finds go to BUILD/corpus/<name> (the seeds in tests/fuzz/corpus stay as
# they are); a failing input is saved as BUILD/artifacts/<name>-crash-...
# Exits non-zero when a target failed.
set -euo pipefail
cd "$(dirname "$0")/../.."

minutes=${1:-10}
[ $# -gt 0 ] && shift
build=${CW_FUZZ_BUILD:-build/fuzz}

if ! command -v clang++ >/dev/null; then
  echo "clang is needed: apt-get install -y clang libclang-rt-14-dev" >&2
  exit 2
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name#fuzz_}")
  done
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCARDWRIGHT_FUZZ=ON -DCARDWRIGHT_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build/artifacts" "$build/logs"
failed=0
summary=()
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  log="$build/logs/$name.log"
  mkdir -p "$corpus"
  echo "== $name: $minutes minute(s), log $log"
  status=0
  "$build/tests/fuzz_$name" -max_total_time=$((minutes * 60)) -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$corpus" "tests/fuzz/corpus/$name" >"$log" 2>&1 || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  result=clean
  if [ "$status" -ne 0 ]; then
    result="FAILED (exit $status; see $log)"
    failed=1
  fi
  summary+=("$name: ${runs:-?} runs, ${cov:-?} edges covered, $result")
done
echo
printf '%s\n' "${summary[@]}"
exit $failed
