#!/usr/bin/env bash
# Checks the Debian package in a build folder (make package-check; make package builds it):
# what it holds, that its Depends can be met here, and that the game installed from it into a
# temporary root finds its content, checks it clean, runs headless and writes only into the
# data folder. Then lintian, which must report no errors.
#   scripts/check_package.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
shopt -s nullglob
debs=("$build"/wildkin_*_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "check_package: expected one wildkin_<version>_<arch>.deb in $build" >&2; exit 1; }
deb=${debs[0]}
fail() { echo "check_package: $*" >&2; exit 1; }

list=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in ./usr/games/wildkin ./usr/share/wildkin/content/scenes/MainMenu.json \
         ./usr/share/applications/io.wildkin.Wildkin.desktop ./usr/share/metainfo/io.wildkin.Wildkin.metainfo.xml \
         ./usr/share/icons/hicolor/48x48/apps/io.wildkin.Wildkin.png \
         ./usr/share/icons/hicolor/256x256/apps/io.wildkin.Wildkin.png \
         ./usr/share/man/man6/wildkin.6.gz ./usr/share/doc/wildkin/copyright ./usr/share/doc/wildkin/changelog.gz; do
  grep -qxF "$f" <<<"$list" || fail "$deb lacks $f"
done
if grep -E '/content/(scenes/tests/|ads/networks-fixture\.json|ads/remote-tests\.json|ads/AdsXML/|ads/promo/)' <<<"$list"; then
  fail "$deb holds test fixtures"
fi

# The dependencies as apt would resolve them on this machine (nothing is installed).
apt-get -s install "$(realpath "$deb")" > "$build/apt-simulation.txt" 2>&1 ||
  { cat "$build/apt-simulation.txt" >&2; fail "apt cannot meet the package's Depends"; }

work=$(mktemp -d "${TMPDIR:-/tmp}/wildkin-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$work/home"
touch "$root/var/lib/dpkg/status"
# The temporary root has no other packages, so its Depends are checked by apt above instead.
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" > "$work/dpkg.txt" 2>&1 ||
  { cat "$work/dpkg.txt" >&2; fail "dpkg -i into $root failed"; }
dpkg --root="$root" -s wildkin | grep -q "^Status: install ok installed" || fail "dpkg did not install it"

game=$root/usr/games/wildkin
file "$game" | grep -q ", stripped" || fail "the packaged program is not stripped"
run() { (cd "$root/usr/games" && env -u WILDKIN_CONTENT -u XDG_DATA_HOME HOME="$work/home" "$game" "$@"); }
out=$(run --check-content) || fail "--check-content on the installed game: $out"
grep -q "in $root/usr/share/wildkin/content: 0 errors" <<<"$out" || fail "unexpected --check-content: $out"
touch "$work/before"
sleep 1
run --headless --frames 30 > "$work/run.txt" 2>&1 || { cat "$work/run.txt" >&2; fail "--headless --frames 30 failed"; }
written=$(find "$root/usr" -newer "$work/before")
[ -z "$written" ] || fail "the installed game wrote beside itself: $written"
[ -f "$work/home/.local/share/wildkin/slot1/progress.db" ] || fail "no saved progress in the data folder"
dpkg --root="$root" --force-not-root --log=/dev/null -r wildkin > "$work/dpkg.txt" 2>&1 ||
  { cat "$work/dpkg.txt" >&2; fail "dpkg -r failed"; }
left=$(find "$root" -path "$root/var" -prune -o -type f -print)
[ -z "$left" ] || fail "dpkg -r left files: $left"

if command -v lintian > /dev/null; then
  lintian --fail-on error "$deb"
fi
echo "check_package: $deb installs, runs and removes cleanly"
