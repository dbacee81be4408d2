#!/usr/bin/env bash
# Renders the main window (idle, busy, with a hint), the file types dialog,
# the drive dialog, the compare window (one candidate, several with the strip,
# full size) and both hint windows in English and German under Xvfb, on a
# light palette and on a dark one, into build/screenshots/: main-idle-en.png,
# compare-strip-de.png, main-idle-dark-de.png, hint-file-dark-en.png and so on.
#
#   scripts/screenshot.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

if [[ $build == build/release ]]; then
  cmake --preset release >/dev/null
fi
cmake --build "$build" --target dorvane_screenshots framefetch -j2 >/dev/null

output=build/screenshots
mkdir -p "$output"
xvfb-run -a -s "-screen 0 1600x1200x24" "$build/bin/dorvane_screenshots" "$output"
