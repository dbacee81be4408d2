#!/usr/bin/env bash
# Installs a build into a temporary prefix and runs the installed programs
# from there, with a bare environment: the library, framefetch and the run
# path must all come from the prefix, not from the build tree.
#
#   scripts/check-install.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix/usr" >/dev/null
bin=$prefix/usr/bin
work=$prefix/work
mkdir -p "$work/videos" "$work/home"

fail() { echo "check-install: $*" >&2; exit 1; }

for document in share/applications/dorvane.desktop \
  share/icons/hicolor/scalable/apps/dorvane.svg share/icons/hicolor/48x48/apps/dorvane.png share/doc/dorvane/guide.html \
  share/doc/dorvane/CHANGELOG.html share/doc/dorvane/LICENSE share/man/man1/dorvane-cli.1 \
  share/bash-completion/completions/dorvane-cli; do
  [[ -f $prefix/usr/$document ]] || fail "$document is not installed"
done
grep -q '^Exec=dorvane %F$' "$prefix/usr/share/applications/dorvane.desktop" ||
  fail "the menu entry does not start dorvane with the chosen folders"

for program in dorvane dorvane-cli framefetch; do
  [[ -x $bin/$program ]] || fail "$program is not installed in bin/"
  library=$(ldd "$bin/$program" | awk '/libdorvanecore/ {print $3}')
  [[ $library == "$prefix"/* ]] || fail "$program finds the core library at '$library', not in the prefix"
done

# Two copies of one short video, one under another container name.
ffmpeg -v error -nostdin -y -f lavfi -i testsrc=duration=3:size=160x120:rate=10 \
  -pix_fmt yuv420p "$work/videos/clip.mp4"
cp "$work/videos/clip.mp4" "$work/videos/copy.mp4"

installed() { env -i HOME="$work/home" PATH=/usr/bin:/bin "$bin/dorvane-cli" "$@"; }

installed --version | grep -q '^dorvane-cli [0-9]' || fail "dorvane-cli --version names no version"

signature=$(installed signature "$work/videos/clip.mp4")
grep -q '"code":0' <<<"$signature" || fail "signature of a video failed: $signature"
grep -q '"movie":[1-9]' <<<"$signature" || fail "the video was not read as a video: $signature"

found=$(installed search --data-dir "$work/data" --format csv "$work/videos")
grep -q 'copy.mp4' <<<"$found" || fail "search found no group of the two videos: $found"

echo "check-install: the installed programs run from $prefix" >&2
