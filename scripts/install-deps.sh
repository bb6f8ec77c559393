#!/usr/bin/env bash
# Installs the Debian packages Cardwright needs to build, run and test.
# Quick when everything is there already. Not root: prints the command.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-translations-l10n
  libsqlite3-dev libjpeg-dev libcurl4-openssl-dev libssl-dev
  libgtest-dev libgmock-dev
  fonts-dejavu-core xvfb xauth python3 python3-vobject openssl
  dpkg-dev lintian appstream desktop-file-utils file man-db gzip
  qtkeychain-qt6-dev
  # phone numbers compared as numbers when looking for duplicates
  libphonenumber-dev
  # CardDAV servers the tests start on 127.0.0.1, and curl for the changes
  # the tests make on the server "from elsewhere".
  radicale xandikos curl
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Cardwright needs these packages. Install them as root, then run this again:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
