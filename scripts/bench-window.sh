#!/usr/bin/env bash
# The main window under load, measured by dorvane-bench-window under Xvfb:
# start to the window shown with a cache of 100 000 signatures, resident
# memory of the idle window, and the longest gap between ticks of a 10 ms
# timer on the main thread during a warm search of the 100 000 files and a
# cold search of 2 000 pictures. The data (about 70 MB) is made once in
# DATA/window.
#
# DORVANE_BENCH_REPEAT  runs (default 3 here)
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"
repeat="${DORVANE_BENCH_REPEAT:-3}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
  -DDORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target dorvane-bench-window framefetch >/dev/null
program="$build/bin/dorvane-bench-window"
work="$data/window"

if [ ! -f "$work/data/Cache.db" ]; then
  mkdir -p "$work"
  QT_QPA_PLATFORM=offscreen "$program" prepare "$work"
fi
for run in $(seq "$repeat"); do
  echo "run $run:"
  show xvfb-run -a "$program" run "$work"
  xvfb-run -a -s "-screen 0 1280x1024x24" "$program" run "$work" 2>/dev/null | grep -v '^  |'
done
