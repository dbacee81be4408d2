#!/usr/bin/env bash
# Whole scans as a search runs them (file collection, then the filling stage
# with the cache and the image loader service), measured by
# dorvane-bench-scan:
#   a. cold scan (empty cache) of camera-sized JPEG files with the default
#      thread count, against vipsthumbnail --size 320 over the same files in
#      two parallel processes, interleaved; ratio of throughputs;
#   b. warm scan (every file cached) of 20 000 small files: files per second
#      end to end (collection and filling);
#   c. peak resident memory while filling 100 000 cached entries.
# The small files are hard links (distinct names, a few hundred distinct
# pictures) in folders of 1000, made once; the caches live in DATA/scan-cache.
#
# DORVANE_BENCH_SCAN_LARGE  files of the cold scan (default 300)
# DORVANE_BENCH_REPEAT      timed runs per command in a. and b. (default 3 here)
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"
repeat="${DORVANE_BENCH_REPEAT:-3}"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
    -DDORVANE_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j2 --target dorvane-bench-scan dorvane-bench-pictures >/dev/null
bin="$build/bin"
scan="$bin/dorvane-bench-scan"
caches="$data/scan-cache"

# The scan's log lines and busy texts go to a file, not between the figures.
messages="$data/bench-scan.log"
: >"$messages"
run_scan() { "$scan" "$@" 2>>"$messages"; }

# value NAME < output: the value of one "name: value" line of the scan's output.
value() { awk -F': ' -v name="$1" '$1 == name { print $2 }'; }

echo "== machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# ---- a. cold scan of large files against vipsthumbnail ----
large="${DORVANE_BENCH_SCAN_LARGE:-300}"
bench_pictures scan-large "$large" --seed 4000 --size 4000x3000
files=("$data"/scan-large/pic-*.jpg)
thumbs="$(mktemp -d)"
trap 'rm -rf "$thumbs"' EXIT
cat "${files[@]}" >/dev/null # both sides read from the page cache

# seconds since START (a date +%s.%N reading).
since() { awk -v s="$1" -v e="$(date +%s.%N)" 'BEGIN { printf "%.3f", e - s }'; }

half=$(((${#files[@]} + 1) / 2))
thumbnail_pair() {
  printf '%s\0' "${files[@]}" | xargs -0 -P2 -n "$half" vipsthumbnail --size 320 -o "$thumbs/%s.jpg"
}

echo "== a. cold scan of ${#files[@]} JPEG files of 4000 x 3000 ($(du -sh "$data/scan-large" | cut -f1))," \
  "$repeat runs each, interleaved"
echo "  \$ rm -rf $(printf '%q' "$caches/large"); $(printf '%q' "$scan") --data $(printf '%q' "$caches/large") $(printf '%q' "$data/scan-large")"
printf '  $ printf %q %q/pic-*.jpg | xargs -0 -P2 -n %d vipsthumbnail --size 320 -o %q\n' \
  '%s\0' "$data/scan-large" "$half" "$thumbs/%s.jpg"
declare -a wall_ours wall_vips inside
for ((run = 0; run < repeat; run++)); do
  rm -rf "$caches/large"
  start=$(date +%s.%N)
  out="$(run_scan --data "$caches/large" "$data/scan-large")"
  wall_ours+=("$(since "$start")")
  inside+=("$(value 'total seconds' <<<"$out")")
  start=$(date +%s.%N)
  thumbnail_pair
  wall_vips+=("$(since "$start")")
done
printf '  dorvane-bench-scan (%s threads)   wall median %6.3f s  (runs: %s); collect+fill alone median %6.3f s\n' \
  "$(value threads <<<"$out")" "$(median_of "${wall_ours[@]}")" "${wall_ours[*]}" "$(median_of "${inside[@]}")"
printf '  vipsthumbnail, 2 processes       wall median %6.3f s  (runs: %s)\n' \
  "$(median_of "${wall_vips[@]}")" "${wall_vips[*]}"
awk -v o="$(median_of "${wall_ours[@]}")" -v v="$(median_of "${wall_vips[@]}")" -v n="${#files[@]}" 'BEGIN {
  printf "  files/s: scan %.1f, vipsthumbnail %.1f; throughput ratio scan / vipsthumbnail %.2f\n", n / o, n / v, v / o
}'
echo "  peak RSS of one cold scan: $(value 'peak RSS MiB' <<<"$out") MiB"

# ---- small files: 100 folders of 1000 hard links to distinct pictures ----
bench_pictures scan-sources 400 --seed 77 --size 160x120
small="$data/scan-small"
stamp="v1 100x1000 of scan-sources"
if [ ! -f "$small/.made" ] || [ "$(cat "$small/.made")" != "$stamp" ]; then
  echo "bench: linking 100 000 small files in $small" >&2
  rm -rf "$small"
  mkdir -p "$small/d000"
  sources=("$data"/scan-sources/pic-*.jpg)
  for ((i = 0; i < 1000; i++)); do
    ln "${sources[i % ${#sources[@]}]}" "$(printf '%s/d000/pic-%04d.jpg' "$small" "$i")"
  done
  for ((d = 1; d < 100; d++)); do
    cp -al "$small/d000" "$(printf '%s/d%03d' "$small" "$d")"
  done
  echo "$stamp" >"$small/.made"
fi
twenty=("$small"/d0[01]?)
hundred=("$small"/d???)

# ---- b. warm scan of 20 000 files ----
rm -rf "$caches/small"
echo "== b. warm scan of 20 000 small files (160 x 120), $repeat runs after one cold scan"
out="$(run_scan --data "$caches/small" "${twenty[@]}")"
echo "  cold: $(value files <<<"$out") files, $(value 'total files/s' <<<"$out") files/s"
echo "  \$ $(printf '%q' "$scan") --data $(printf '%q' "$caches/small") $(printf '%q' "$small")/d0[01]?"
declare -a rates fills walls
for ((run = 0; run < repeat; run++)); do
  start=$(date +%s.%N)
  out="$(run_scan --data "$caches/small" "${twenty[@]}")"
  walls+=("$(since "$start")")
  rates+=("$(value 'total files/s' <<<"$out")")
  fills+=("$(value 'fill files/s' <<<"$out")")
done
echo "  files/s end to end (collect + fill): median $(median_of "${rates[@]}") (runs: ${rates[*]})"
echo "  files/s of the fill alone: median $(median_of "${fills[@]}") (runs: ${fills[*]})"
echo "  process wall time: median $(median_of "${walls[@]}") s (runs: ${walls[*]})"
echo "  last run: collect $(value 'collect seconds' <<<"$out") s, fill $(value 'fill seconds' <<<"$out") s," \
  "$(value entries <<<"$out") entries"

# ---- c. peak memory while filling 100 000 cached entries ----
echo "== c. warm scan of 100 000 small files (the rest cached by one cold scan first)"
out="$(run_scan --data "$caches/small" "${hundred[@]}")"
echo "  cold (80 000 new): $(value 'total files/s' <<<"$out") files/s"
echo "  \$ $(printf '%q' "$scan") --data $(printf '%q' "$caches/small") $(printf '%q' "$small")/d???"
out="$(run_scan --data "$caches/small" "${hundred[@]}")"
echo "  $(value entries <<<"$out") entries; collect $(value 'collect seconds' <<<"$out") s, fill" \
  "$(value 'fill seconds' <<<"$out") s, $(value 'total files/s' <<<"$out") files/s end to end;" \
  "peak RSS $(value 'peak RSS MiB' <<<"$out") MiB"
echo "  (log lines and busy texts of the scans: $messages)"
