#!/usr/bin/env bash
# Looks at dorvane-cli's HTML report as a person would: searches a folder of
# the test photographs with resized, recompressed and renamed copies, writes
# the report, and photographs it in headless Chromium (light and dark
# scheme) into build/screenshots/report-*.png. Not part of the test run: it
# needs a browser (apt-get install chromium).
#
#   scripts/report-screenshot.sh [BUILD_DIR]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
cli=$build/bin/dorvane-cli
browser=$(command -v chromium || command -v chromium-browser || command -v google-chrome || true)
[[ -x $cli ]] || { echo "report-screenshot: build $cli first" >&2; exit 1; }
[[ -n $browser ]] || { echo "report-screenshot: no Chromium (apt-get install chromium)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photos=$work/photos
mkdir -p "$photos/copies" "$photos/old camera"
for name in aqua garden lady-bird yellow-flower; do
  cp "tests/data/photo-$name.jpg" "$photos/$name.jpg"
done
vips thumbnail tests/data/photo-aqua.jpg "$photos/copies/aqua small.jpg" 400
vips copy tests/data/photo-garden.jpg "$photos/copies/garden.png"
vips jpegsave tests/data/photo-garden.jpg "$photos/old camera/IMG_0042.jpg" --Q 30
cp tests/data/photo-lady-bird.jpg "$photos/old camera/lady bird & <friends>.jpg"
touch -d '2019-05-01 10:00' "$photos/old camera/IMG_0042.jpg"

report=$work/report.html
"$cli" search --no-progress --data-dir "$work/data" --format html --output "$report" "$photos"
out=build/screenshots
mkdir -p "$out"
for scheme in light dark; do
  "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --force-dark-mode="$([[ $scheme == dark ]] && echo true || echo false)" \
    ${scheme:+--blink-settings=preferredColorScheme=$([[ $scheme == dark ]] && echo 0 || echo 1)} \
    --window-size=1200,1400 --screenshot="$PWD/$out/report-$scheme.png" "file://$report" \
    >/dev/null 2>&1
  echo "report-screenshot: $out/report-$scheme.png"
done
