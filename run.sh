#!/usr/bin/env bash
# Installs what is missing, builds Cardwright (Release) and starts it with
# the files given: ./run.sh [FILE.vcf|FILE.csv]...
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
scripts/install-deps.sh

build=build/release
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "Building (first time takes a few minutes)..."
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCARDWRIGHT_TESTS=OFF "${launcher[@]}" >/dev/null
else
  echo "Building..."
fi
# Ninja's own progress: one line per step, or one line rewritten in place
# on a terminal.
cmake --build "$build"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat >&2 <<MSG
No display is available, so the Cardwright window cannot be shown.
Run it under a virtual display:   xvfb-run -a ./run.sh FILES...
or without any window system:     QT_QPA_PLATFORM=offscreen ./run.sh FILES...
MSG
  exit 1
fi
# File arguments are resolved against the caller's folder.
cd - >/dev/null
exec "$here/$build/bin/cardwright" "$@"
