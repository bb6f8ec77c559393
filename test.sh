#!/usr/bin/env bash
# Installs what is missing, builds Cardwright with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs the whole test suite.
#   ./test.sh [ctest arguments]    e.g. ./test.sh -R Settings
# CI=true makes compiler warnings errors; CW_SANITIZE=0 builds without the
# sanitizers (in build/test-plain).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

sanitize=${CW_SANITIZE:-1}
build=build/test
[ "$sanitize" = 1 ] || build=build/test-plain
werror=OFF
[ "${CI:-}" = true ] && werror=ON

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ -f "$build/CMakeCache.txt" ]; then
  echo "Building in $build..."
else
  echo "Building in $build (first time takes a few minutes)..."
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCARDWRIGHT_SANITIZE=$([ "$sanitize" = 1 ] && echo ON || echo OFF) \
  -DCARDWRIGHT_WERROR=$werror "${launcher[@]}" >/dev/null
# Ninja's own progress: one line per step, or one line rewritten in place
# on a terminal.
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1:suppressions=$(pwd)/tests/asan.supp}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$(pwd)/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
