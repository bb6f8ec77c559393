#!/usr/bin/env bash
# Builds the Debian package and checks it as a user and the distribution's
# tools would: control fields, lintian, the unpacked files, the installed
# program's --version, a headless export, where a started window keeps its
# data and which packages the Qt files it loads come from, the manual page,
# the desktop entry and the AppStream data.
#   tests/cli/PackageCheck.sh BUILD_DIR EXPECTED_VERSION
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
expected_version=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

deb=$("$source_dir/scripts/package.sh" "$build" | tail -n 1)
echo "package: $deb ($(stat -c %s "$deb") bytes)"

info=$(dpkg-deb --info "$deb")
echo "$info"
field() { dpkg-deb --field "$deb" "$1"; }
for name in Package Version Maintainer Section Priority Depends Description; do
  [ -n "$(field "$name")" ] || fail "control field $name is missing"
done
depends=$(field Depends)
# The package names of Depends, one a line, without versions.
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ +//; s/[ (].*$//' | sort -u)
depends_on() { grep -qx -- "$1" <<<"$depends_names"; }
for lib in libc6 libqt6widgets6 libsqlite3-0 libcurl4 libqt6svg6 qt6-translations-l10n; do
  depends_on "$lib" || fail "Depends lacks $lib: $depends"
done
version=$(field Version)
changelog_version=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/cardwright/changelog.gz | gzip -dc |
  sed -n '1s/^cardwright (\([^)]*\)).*/\1/p')
[ "$changelog_version" = "$version" ] || fail "changelog names $changelog_version, the package is $version"

# lintian's own exit status says whether it found errors; warnings are shown.
lintian --fail-on error --display-info "$deb" || fail "lintian reports errors"

work=$(mktemp -d)
trap 'kill "${window_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
root=$work/root
dpkg -x "$deb" "$root"
for file in usr/bin/cardwright usr/share/cardwright/empty.db usr/share/cardwright/license.txt \
  usr/share/cardwright/Languages/LanguageCodes.csv usr/share/cardwright/Languages/German.lang.txt \
  usr/share/applications/cardwright.desktop usr/share/metainfo/example.quorbit.cardwright.metainfo.xml \
  usr/share/man/man1/cardwright.1.gz usr/share/doc/cardwright/copyright usr/share/doc/cardwright/changelog.gz \
  usr/share/icons/hicolor/48x48/apps/cardwright.png usr/share/icons/hicolor/scalable/apps/cardwright.svg; do
  [ -f "$root/$file" ] || fail "$file is not in the package"
done
file -b "$root/usr/bin/cardwright" | grep -q ', stripped' || fail "the program is not stripped"

program=$root/usr/bin/cardwright
# The scripted mode the tests drive the window through is not shipped.
! grep -q -e CW_TEST_DRIVER -e TestDriver "$program" || fail "the program holds the test driver"
got=$("$program" --version)
[ "$got" = "Cardwright $expected_version" ] || fail "--version printed: $got"

# The installed program finds empty.db in ../share/cardwright.
"$program" --export "$work/out.json" "$source_dir/tests/data/cli/v40.vcf" ||
  fail "the headless export of the installed program failed"
grep -q '"Bob Young"' "$work/out.json" || fail "the export lacks the contact: $(cat "$work/out.json")"

# A started window keeps settings.ini and its working database in the
# per-user folder and writes nothing into the unpacked system folders, even
# when run by root. The update check is sent to a closed local port. It runs
# in German, so that Qt's own translations are loaded too.
home=$work/home
data=$home/.local/share/QUORBIT/Cardwright
mkdir -p "$data"
printf '[Settings]\r\nServerHost=127.0.0.1:9\r\nLanguageFile=German.lang.txt\r\n' >"$data/settings.ini"
touch "$work/before"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen "$program" &
window_pid=$!
for _ in $(seq 100); do
  [ -f "$data/books.db" ] && break
  sleep 0.1
done
# The files of Qt's that the running window has loaded (plugins and
# translation catalogues are mapped into memory), gathered until the icons'
# SVG engine is among them or five seconds have passed.
qt_files() { grep -oE '/[^ ]*/qt6/(plugins/[^ ]*\.so|translations/[^ ]*\.qm)$' "/proc/$window_pid/maps" || true; }
loaded=""
for _ in $(seq 50); do
  loaded=$(sort -u <<<"$loaded"$'\n'"$(qt_files)" | sed '/^$/d')
  grep -q /iconengines/ <<<"$loaded" && break
  sleep 0.1
done
kill "$window_pid"
echo "Qt files the window loaded:"
echo "$loaded"
grep -q '/imageformats/libqsvg.so$' <<<"$loaded" || grep -q '/iconengines/libqsvgicon.so$' <<<"$loaded" ||
  fail "the window loaded no SVG plugin"
grep -q '/translations/qtbase_de.qm$' <<<"$loaded" || fail "the German window did not load Qt's German texts"
# Every package a loaded file comes from is in Depends: the linker only
# sees the libraries.
while read -r file; do
  package=$(dpkg -S "$file" | sed 's/:.*//')
  depends_on "$package" || fail "the window loads $file of $package, which Depends lacks: $depends"
done <<<"$loaded"
wait "$window_pid" || true
[ -f "$data/books.db" ] || fail "the window made no working database in $data"
written=$(find "$root" -newer "$work/before")
[ -z "$written" ] || fail "the window wrote into the system folders: $written"

# The manual page reads cleanly and lists the options --help prints.
man_page=$root/usr/share/man/man1/cardwright.1.gz
MANWIDTH=80 man --warnings -l "$man_page" >/dev/null 2>"$work/man.err"
[ ! -s "$work/man.err" ] || fail "man reports: $(cat "$work/man.err")"
options() { sed 's/\\-/-/g' | grep -o -- '--[a-z][a-z-]*' | sort -u; }
diff <(gzip -dc "$man_page" | options) <("$program" --help | options) ||
  fail "the manual page and --help list different options"

desktop-file-validate "$root/usr/share/applications/cardwright.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/example.quorbit.cardwright.metainfo.xml" ||
  fail "AppStream data"
echo "package check passed"
