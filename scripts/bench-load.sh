#!/usr/bin/env bash
# Time of coreMatrixLoad over 200 camera-sized JPEG files (4000 x 3000, made
# from the installed wallpapers), single-threaded, against vipsthumbnail
# --size 320 on the same files in the same run: with libvips's default
# threads and with VIPS_CONCURRENCY=1. Each command runs DORVANE_BENCH_REPEAT
# times, interleaved; the ratios use the medians of wall-clock and of
# processor time. Expects the programs built (scripts/bench.sh does that).
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

count="${DORVANE_BENCH_LARGE:-200}"
bench_pictures large "$count" --seed 4000 --size 4000x3000
files=("$data"/large/pic-*.jpg)
printf '%s\n' "${files[@]}" >"$data/large.list"

thumbs="$(mktemp -d)"
trap 'rm -rf "$thumbs"' EXIT
# Both read from the page cache, not from the disk.
cat "${files[@]}" >/dev/null

ours=("$bin/dorvane-bench-load" --list "$data/large.list")
vipsthumb=(vipsthumbnail --size 320 -o "$thumbs/%s.jpg" "${files[@]}")

echo "== coreMatrixLoad vs vipsthumbnail --size 320: ${#files[@]} files of 4000 x 3000" \
  "($(du -sh "$data/large" | cut -f1)), $repeat runs each, load average $(cut -d' ' -f1-3 /proc/loadavg)"
show "${ours[@]}"
# The file list is long: shown as the pattern it came from.
shown="vipsthumbnail --size 320 -o $(printf '%q' "$thumbs/%s.jpg") $(printf '%q' "$data/large")/pic-*.jpg"
echo "  \$ $shown"
echo "  \$ VIPS_CONCURRENCY=1 $shown"

# One warm-up run each, untimed.
"${ours[@]}" >/dev/null
"${vipsthumb[@]}"
declare -a wall_ours cpu_ours wall_vips cpu_vips wall_vips1 cpu_vips1 inside
for ((run = 0; run < repeat; run++)); do
  times="$(timed_run "${ours[@]}")"
  read -r w c <<<"$times"
  wall_ours+=("$w") cpu_ours+=("$c")
  times="$(timed_run "${vipsthumb[@]}")"
  read -r w c <<<"$times"
  wall_vips+=("$w") cpu_vips+=("$c")
  times="$(VIPS_CONCURRENCY=1 timed_run "${vipsthumb[@]}")"
  read -r w c <<<"$times"
  wall_vips1+=("$w") cpu_vips1+=("$c")
  inside+=("$("${ours[@]}" | awk '{ print $6 }')")
done

row() {
  local label="$1"
  local -n walls="$2" cpus="$3"
  printf '  %-34s wall median %6.3f s best %6.3f s | cpu median %6.3f s  (wall runs: %s)\n' \
    "$label" "$(median_of "${walls[@]}")" "$(best_of "${walls[@]}")" "$(median_of "${cpus[@]}")" \
    "${walls[*]}"
}
row "coreMatrixLoad (one thread)" wall_ours cpu_ours
printf '  %-34s median %6.3f s (runs: %s)\n' "  of which the loop alone" "$(median_of "${inside[@]}")" \
  "${inside[*]}"
row "vipsthumbnail (default threads)" wall_vips cpu_vips
row "vipsthumbnail VIPS_CONCURRENCY=1" wall_vips1 cpu_vips1

awk -v o="$(median_of "${wall_ours[@]}")" -v co="$(median_of "${cpu_ours[@]}")" \
  -v v="$(median_of "${wall_vips[@]}")" -v cv="$(median_of "${cpu_vips[@]}")" \
  -v v1="$(median_of "${wall_vips1[@]}")" -v cv1="$(median_of "${cpu_vips1[@]}")" \
  -v n="${#files[@]}" 'BEGIN {
  printf "  per file (wall): coreMatrixLoad %.1f ms, vipsthumbnail %.1f ms, VIPS_CONCURRENCY=1 %.1f ms\n",
    1000 * o / n, 1000 * v / n, 1000 * v1 / n
  printf "  ratio coreMatrixLoad / vipsthumbnail (default threads):   wall %.3f  cpu %.3f\n", o / v, co / cv
  printf "  ratio coreMatrixLoad / vipsthumbnail (VIPS_CONCURRENCY=1): wall %.3f  cpu %.3f\n", o / v1, co / cv1
}'
