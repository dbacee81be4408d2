#!/usr/bin/env bash
# Runs dorvane under Xvfb in a private D-Bus session with the accessibility
# bus and drives one review through AT-SPI alone (scripts/atspi_check.py): a
# folder with a photo, its resized copy and an unrelated picture; Perform;
# the compare window's names and value read; the candidate deleted through
# its button; exactly that file in a trash of the run's own, and in the log.
# Home, data directory and trash live in a temporary folder.
#
#   scripts/atspi-check.sh [BUILD_DIR]     (default build/release)
# Needs at-spi2-core, python3-pyatspi, dbus, xvfb and ffmpeg.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
build=${1:-build/release}

if [[ $build == build/release ]]; then
  cmake --preset release >/dev/null
fi
cmake --build "$build" --target dorvane framefetch -j2 >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A portable copy: the data directory is the program's own folder (the
# marker beside it), so nothing is registered or written outside $work.
mkdir -p "$work/program" "$work/home/.local/share" "$work/run" "$work/pictures"
chmod 700 "$work/run"
cp "$build/bin/dorvane" "$build/bin/framefetch" "$work/program/"
touch "$work/program/dorvane.local"

cp tests/data/photo-aqua.jpg "$work/pictures/photo.jpg"
ffmpeg -loglevel error -i tests/data/photo-aqua.jpg -vf scale=iw/2:-2 \
  "$work/pictures/photo-small.jpg"
cp tests/data/photo-garden.jpg "$work/pictures/unrelated.jpg"

export HOME=$work/home
export XDG_DATA_HOME=$work/home/.local/share
export XDG_CONFIG_HOME=$work/home/.config
export XDG_RUNTIME_DIR=$work/run
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
# The system's Python, where the Debian package puts pyatspi.
xvfb-run -a -s "-screen 0 1600x1200x24" dbus-run-session -- \
  /usr/bin/python3 "$repo/scripts/atspi_check.py" "$work/program/dorvane" \
  "$work/pictures" "$XDG_DATA_HOME/Trash/files"
