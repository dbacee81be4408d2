#!/usr/bin/env bash
# The first scan of a collection of camera photographs, against the decoders
# and thumbnailers a user could run instead, on the same files in the same run:
#
#  1. JPEG signatures on one thread (dorvane-bench-load) against
#     `djpeg -scale 1/8`, one process per file, one after the other;
#  2. a cold `dorvane-cli search --no-cache` with two threads over the mixed
#     JPEG and PNG folders against `vipsthumbnail -s 320` in two processes,
#     and the search's peak memory;
#  3. the signatures of the direct JPEG decoding against those of the libvips
#     route (DORVANE_DIRECT_DECODE=0), as a histogram of the comparison
#     values, and the similar pairs a search finds with either.
#
# The pictures are made from the photographs in tests/data, scaled up to
# 4000 x 3000, 6000 x 4000 and 3000 x 4000 with sensor-like grain; a share of
# them is PNG, progressive JPEG, or stored turned with an orientation tag.
# Each timed command runs DORVANE_BENCH_REPEAT times, the two sides
# alternating; figures are medians.
#
#   DORVANE_BENCH_BUILD=build/release scripts/bench-first-scan.sh
#   DORVANE_BENCH_SCALE  pictures per set relative to the default (1)
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

for tool in djpeg vipsthumbnail /usr/bin/time; do
  command -v "$tool" >/dev/null || {
    echo "bench: $tool missing; run scripts/setup.sh --bench" >&2
    exit 1
  }
done

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
    -DDORVANE_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j2 --target dorvane-cli dorvane-bench-load dorvane-bench-pictures \
  dorvane-bench-drift >/dev/null
bin="$build/bin"

# The test photographs: the same sources on every machine.
bench_test_photos() { ls "$root"/tests/data/photo-*.jpg; }
bench_source_list=bench_test_photos
scale="${DORVANE_BENCH_SCALE:-1}"
sets=(scan-4000x3000 scan-6000x4000 scan-3000x4000)
bench_pictures scan-4000x3000 "$((48 * scale))" --seed 1501 --size 4000x3000 --grain 6 --mixed
bench_pictures scan-6000x4000 "$((32 * scale))" --seed 1502 --size 6000x4000 --grain 6 --mixed
bench_pictures scan-3000x4000 "$((16 * scale))" --seed 1503 --size 3000x4000 --grain 6 --mixed
folders=()
for set in "${sets[@]}"; do folders+=("$data/$set"); done
for folder in "${folders[@]}"; do printf '%s\n' "$folder"/pic-*; done >"$data/scan-all.list"
grep -v '\.png$' "$data/scan-all.list" >"$data/scan-jpeg.list"
jpegs="$(wc -l <"$data/scan-jpeg.list")"
all="$(wc -l <"$data/scan-all.list")"

thumbs="$(mktemp -d)"
trap 'rm -rf "$thumbs"' EXIT
# Every command reads from the page cache, not from the disk.
xargs -a "$data/scan-all.list" cat >/dev/null

echo "== first scan: $all pictures ($jpegs JPEG) in $(du -shc "${folders[@]}" | tail -n 1 | cut -f1)," \
  "$repeat runs each, load average $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"

# --- 1. JPEG, one thread ---------------------------------------------------
ours=("$bin/dorvane-bench-load" --list "$data/scan-jpeg.list")
djpeg_all=(xargs -a "$data/scan-jpeg.list" -n 1 djpeg -scale 1/8 -outfile /dev/null)
echo "-- JPEG signatures on one thread against djpeg -scale 1/8, one process per file"
show "${ours[@]}"
show "${djpeg_all[@]}"
declare -a w_ours c_ours w_djpeg c_djpeg
for ((run = 0; run < repeat; run++)); do
  read -r w c <<<"$(timed_run "${ours[@]}")"
  w_ours+=("$w") c_ours+=("$c")
  read -r w c <<<"$(timed_run "${djpeg_all[@]}")"
  w_djpeg+=("$w") c_djpeg+=("$c")
done
rate() { awk -v n="$1" -v s="$2" 'BEGIN { printf "%.1f", n / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }
mw_ours="$(median_of "${w_ours[@]}")" mw_djpeg="$(median_of "${w_djpeg[@]}")"
mc_ours="$(median_of "${c_ours[@]}")" mc_djpeg="$(median_of "${c_djpeg[@]}")"
printf '  %-22s wall %7.3f s (%s files/s) cpu %7.3f s  runs: %s\n' "dorvane-bench-load" \
  "$mw_ours" "$(rate "$jpegs" "$mw_ours")" "$mc_ours" "${w_ours[*]}"
printf '  %-22s wall %7.3f s (%s files/s) cpu %7.3f s  runs: %s\n' "djpeg -scale 1/8" \
  "$mw_djpeg" "$(rate "$jpegs" "$mw_djpeg")" "$mc_djpeg" "${w_djpeg[*]}"
echo "  throughput against djpeg: wall $(ratio "$mw_ours" "$mw_djpeg")x, cpu $(ratio "$mc_ours" "$mc_djpeg")x"

# --- 2. a cold search with two threads -------------------------------------
search=("$bin/dorvane-cli" search --no-cache --threads 2 "${folders[@]}")
vips2=(xargs -a "$data/scan-all.list" -P 2 -n 8 vipsthumbnail -s 320 -o "$thumbs/%s.jpg")
echo "-- cold search against vipsthumbnail -s 320 in two processes"
show "${search[@]}"
show "${vips2[@]}"
declare -a w_search c_search w_vips c_vips
for ((run = 0; run < repeat; run++)); do
  read -r w c <<<"$(timed_run "${search[@]}")"
  w_search+=("$w") c_search+=("$c")
  read -r w c <<<"$(timed_run "${vips2[@]}")"
  w_vips+=("$w") c_vips+=("$c")
done
mw_search="$(median_of "${w_search[@]}")" mw_vips="$(median_of "${w_vips[@]}")"
printf '  %-22s wall %7.3f s (%s files/s) cpu %7.3f s  runs: %s\n' "dorvane-cli search" \
  "$mw_search" "$(rate "$all" "$mw_search")" "$(median_of "${c_search[@]}")" "${w_search[*]}"
printf '  %-22s wall %7.3f s (%s files/s) cpu %7.3f s  runs: %s\n' "vipsthumbnail x2" \
  "$mw_vips" "$(rate "$all" "$mw_vips")" "$(median_of "${c_vips[@]}")" "${w_vips[*]}"
echo "  throughput against vipsthumbnail: $(ratio "$mw_search" "$mw_vips")x"
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1; }
echo "  peak memory of the search: $(peak "${search[@]}") KiB" \
  "(libvips route: $(DORVANE_DIRECT_DECODE=0 peak "${search[@]}") KiB)"

# --- 3. equal results ------------------------------------------------------
echo "-- comparison values, libvips route against the direct decoding, $all pictures"
show env DORVANE_DIRECT_DECODE=0 "$bin/dorvane-bench-load" --signatures "$data/scan-vips.sig" \
  --list "$data/scan-all.list"
DORVANE_DIRECT_DECODE=0 "$bin/dorvane-bench-load" --signatures "$data/scan-vips.sig" \
  --list "$data/scan-all.list" >/dev/null
"$bin/dorvane-bench-load" --signatures "$data/scan-direct.sig" --list "$data/scan-all.list" \
  >/dev/null
drift=("$bin/dorvane-bench-drift" "$data/scan-vips.sig" "$data/scan-direct.sig"
  "$data/scan-all.list")
show "${drift[@]}"
"${drift[@]}"
# The similar pairs a search lists, one "a b" line each, sorted.
pairs() {
  "$@" | awk '/^\// { head = $0; next }
    /^ +[0-9]/ { other = $2; print (head < other) ? head " " other : other " " head }' | sort
}
DORVANE_DIRECT_DECODE=0 pairs "${search[@]}" >"$data/scan-vips.pairs"
pairs "${search[@]}" >"$data/scan-direct.pairs"
echo "  similar pairs: libvips route $(wc -l <"$data/scan-vips.pairs"), direct" \
  "$(wc -l <"$data/scan-direct.pairs"), of the libvips route's missing with the direct" \
  "decoders $(comm -23 "$data/scan-vips.pairs" "$data/scan-direct.pairs" | wc -l)"
