#!/usr/bin/env bash
# Makes the Debian package from the release build, checks it with lintian,
# unpacks it into an empty folder and plays a script with the binary from
# there, so that a broken install step fails here rather than on a player's
# machine. Usage: scripts/package.sh   (after the release build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
cmake --preset release -DTORII_BINDIR=games >/dev/null  # Debian's place for games
root=$(mktemp -d)
# Afterwards the build installs into bin/ again.
trap 'rm -rf "$root"; cmake -U TORII_BINDIR "$build" >/dev/null' EXIT
cmake --build --preset release
(cd "$build" && rm -f torii_*.deb && cpack -G DEB >/dev/null)
deb=$(ls "$build"/torii_*.deb)
echo "package: $deb"
# Errors fail the package; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "lintian found errors in $deb"; exit 1; }
dpkg-deb -x "$deb" "$root"
# From the unpacked folder alone: not the source tree, not the environment.
env -u TORII_SCENE "$root/usr/games/torii" --version
where=$(cd / && env -u TORII_SCENE "$root/usr/games/torii" check)
echo "$where"
case $where in *"in $root/usr/share/torii/temple:"*) ;; *) echo "the unpacked game did not play its own scene"; exit 1 ;; esac
script=$PWD/tests/title/opening.play
(cd / && env -u TORII_SCENE HOME="$root" "$root/usr/games/torii" test "$script")
appstreamcli validate --no-net "$root/usr/share/metainfo/studio.torii.Torii.metainfo.xml" >/dev/null
desktop-file-validate "$root/usr/share/applications/studio.torii.Torii.desktop"
echo "package: installs, finds its scene, plays"
