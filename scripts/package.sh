#!/usr/bin/env bash
# Builds the Debian package of Cardwright (Release, stripped, with Debian's
# hardening flags) and prints its path:
#   scripts/package.sh [--clean] [BUILD_DIR]      default build/package
# Install it with: apt install ./build/package/cardwright_*.deb
# The build folder is only ever used for packages and is configured with the
# same explicit settings on every run, so a rebuild compiles only what
# changed; --clean starts it afresh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

clean=false
if [ "${1:-}" = --clean ]; then
  clean=true
  shift
fi
build=${1:-build/package}
if $clean; then
  rm -rf "$build"
fi

# Debian's own compiler and linker flags: fortified functions, stack
# protector, read-only relocations bound at start.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCARDWRIGHT_TESTS=OFF -DCARDWRIGHT_BENCH=OFF -DCARDWRIGHT_SANITIZE=OFF -DCARDWRIGHT_WERROR=OFF \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" -- --quiet

# Only the package being made may be found afterwards.
rm -f "$build"/cardwright_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(find "$build" -maxdepth 1 -name 'cardwright_*.deb')
if [ -z "$deb" ]; then
  echo "package.sh: cpack made no package" >&2
  exit 1
fi
echo "$deb"
