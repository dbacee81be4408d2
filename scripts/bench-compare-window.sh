#!/usr/bin/env bash
# The compare window with 24-megapixel pictures, measured by
# dorvane-bench-compare-window under Xvfb so that painting is real: a group
# shown until both thumbnails are painted, choosing another of three
# candidates, the full-size views, and the longest main-thread gap while the
# checksum of a 4 GiB candidate is made (a sparse file, made in DATA and
# removed by the program). The four 6000 x 4000 pictures (about 60 MB) are
# made once in DATA/compare-window.
#
# DORVANE_BENCH_REPEAT  runs of each measurement (default 5)
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
  -DDORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target dorvane-bench-compare-window >/dev/null
program="$build/bin/dorvane-bench-compare-window"
work="$data/compare-window"

# Bumped whenever the program makes different pictures.
stamp="v1"
if [ ! -f "$work/.made" ] || [ "$(cat "$work/.made")" != "$stamp" ]; then
  mkdir -p "$work"
  QT_QPA_PLATFORM=offscreen "$program" prepare "$work"
  echo "$stamp" >"$work/.made"
fi
# The 4 GiB file is sparse, but a file system without holes would need the space.
df -h "$work" | tail -n 1 | awk '{ print "free space for the 4 GiB file: " $4 }'
export DORVANE_BENCH_REPEAT="$repeat"
show xvfb-run -a -s "-screen 0 1280x1024x24" "$program" run "$work"
xvfb-run -a -s "-screen 0 1280x1024x24" "$program" run "$work"
