#!/usr/bin/env bash
# Peak resident memory of a search over many identical copies of one small
# JPEG: DORVANE_BENCH_COPIES (default 2000) copies give n(n-1)/2 pairs (about
# 2 million), all shown. Runs `dorvane-cli search` once per output format with
# an empty cache under GNU time and prints the maximum resident set size, the
# pairs and the bytes written. Then checks that the groups come out the same,
# byte for byte, for --threads 1 and 2 and a cold and a warm cache, on two
# folders of copies searched in exclusive mode: every group of the first
# folder has the same best match, so only the tie rule orders them.
#
# DORVANE_CLI            the program to measure (default: built into
#                        DORVANE_BENCH_BUILD, see bench-common.sh)
# DORVANE_BENCH_FORMATS  formats to run (default "json csv text")
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

copies="${DORVANE_BENCH_COPIES:-2000}"
formats="${DORVANE_BENCH_FORMATS:-json csv text}"
cli="${DORVANE_CLI:-}"
if [ -z "$cli" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
    -DDORVANE_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j2 --target dorvane-cli framefetch >/dev/null
  cli="$build/bin/dorvane-cli"
fi
[ -x /usr/bin/time ] || { echo "needs GNU time (/usr/bin/time)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/copies"
# One small picture (200 x 150), so that the pairs, not the decoding, count.
vips thumbnail "$root/tests/data/photo-aqua.jpg" "$work/one.jpg" 200 --height 150
for ((i = 0; i < copies; i++)); do
  cp "$work/one.jpg" "$(printf '%s/copies/copy-%05d.jpg' "$work" "$i")"
done

echo "== dorvane-cli search over $copies identical copies ($((copies * (copies - 1) / 2)) pairs)," \
  "$(nproc) cores"
for format in $formats; do
  rm -rf "$work/data"
  command=("$cli" search --format "$format" --data-dir "$work/data" "$work/copies")
  show /usr/bin/time -v "${command[@]}"
  /usr/bin/time -v -o "$work/time" "${command[@]}" >"$work/out"
  rss="$(awk -F: '/Maximum resident/ { gsub(/ /, "", $2); print $2 }' "$work/time")"
  wall="$(awk -F': ' '/Elapsed/ { print $2 }' "$work/time")"
  printf '  %-5s peak %7.1f MiB, %s wall, %s bytes written\n' "$format" \
    "$(echo "$rss / 1024" | bc -l)" "$wall" "$(stat -c %s "$work/out")"
done

# More than two work chunks of groups, so that which worker takes which
# chunk, and so the order the groups are handed in, varies from run to run.
first=$((copies * 7 / 20))
second=$((copies / 20))
echo "== the same groups for --threads 1 and 2, cold and warm cache:" \
  "$first + $second copies, exclusive mode ($((first * second)) pairs)"
mkdir -p "$work/two/a" "$work/two/b"
for ((i = 0; i < first + second; i++)); do
  name="$(printf 'copy-%05d.jpg' "$i")"
  ln "$work/copies/$name" "$work/two/$([ "$i" -lt "$first" ] && echo a || echo b)/$name"
done
rm -rf "$work/data"
runs=(1 2 2) # threads; the first run fills the cache, the others read it
for k in "${!runs[@]}"; do
  command=("$cli" search --format json --mode exclusive --threads "${runs[$k]}"
    --data-dir "$work/data" "$work/two/a" "$work/two/b")
  show "${command[@]}"
  # The statistics hold the time and the count of decoded files.
  "${command[@]}" | sed 's/,"statistics":.*//' >"$work/groups-$k"
done
for k in 1 2; do
  if cmp -s "$work/groups-0" "$work/groups-$k"; then
    echo "  run $((k + 1)) identical to run 1 ($(stat -c %s "$work/groups-0") bytes of groups)"
  else
    echo "  run $((k + 1)) DIFFERS from run 1: $(cmp "$work/groups-0" "$work/groups-$k")"
  fi
done
