#!/usr/bin/env bash
# The HTML report at scale: COUNT (default 10000) generated 320 x 240 JPEG
# pictures unlike each other (grids of random colours), each with a copy, so
# that a search finds COUNT groups; searched once into a JSON report (the cache is
# then warm) and once into an HTML report; prints the time and peak memory of
# each, the page's size and its number of groups, and, when Chromium is
# installed, how long the browser takes to load the page and photograph its
# top (build/screenshots/report-large.png).
#
#   scripts/bench-report.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"
release=${1:-$root/build/release}
cli=$release/bin/dorvane-cli
count=${COUNT:-10000}
[[ -x $cli ]] || { echo "bench-report: build $cli first" >&2; exit 1; }
[[ -x $release/bin/dorvane-bench-pictures ]] || { echo "bench-report: build dorvane-bench-pictures" >&2; exit 1; }

work=${DORVANE_BENCH_REPORT:-$data/report-blocks-$count}
if [[ ! -f $work/.made ]]; then
  rm -rf "$work" && mkdir -p "$work/pictures"
  "$release/bin/dorvane-bench-pictures" --out "$work/pictures/a" --count "$count" --size 320x240 \
    --blocks \
    "$root"/tests/data/photo-*.jpg >/dev/null
  cp -r "$work/pictures/a" "$work/pictures/b"
  touch "$work/.made"
fi
rm -rf "$work/data"
measure() { # label, command...
  local label=$1
  shift
  show "$@"
  /usr/bin/time -f "$label: %e s, peak %M KiB" "$@"
}
measure "json (cold)" "$cli" search --no-progress --data-dir "$work/data" --format json \
  --output "$work/report.json" "$work/pictures"
measure "html (warm cache)" "$cli" search --no-progress --data-dir "$work/data" --format html \
  --output "$work/report.html" "$work/pictures"
echo "page: $(du -h "$work/report.html" | cut -f1), $(grep -c '<section ' "$work/report.html") groups"

browser=$(command -v chromium || command -v chromium-browser || true)
if [[ -n $browser ]]; then
  mkdir -p "$root/build/screenshots"
  start=$(date +%s.%N)
  "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1200,900 \
    --screenshot="$root/build/screenshots/report-large.png" "file://$work/report.html" \
    >/dev/null 2>&1
  end=$(date +%s.%N)
  echo "chromium: loaded and photographed in $(echo "$end - $start" | bc) s"
fi
