#!/usr/bin/env bash
# A whole search with dorvane-cli over DORVANE_BENCH_CLI (default 1200)
# pictures cut from the installed wallpapers (1600 x 1200 JPEGs): first with
# an empty cache, then again with every signature cached. Prints wall time,
# processor time and peak resident memory of each run, and the groups found.
# Needs: scripts/setup.sh --bench.
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

count="${DORVANE_BENCH_CLI:-1200}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
  -DDORVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j2 --target dorvane-cli framefetch dorvane-bench-pictures >/dev/null
bin="$build/bin"
bench_pictures cli "$count" --seed 9000 --size 1600x1200
folder="$data/cli"
cat "$folder"/* >/dev/null # from the page cache, not from the disk

cache="$(mktemp -d)"
report="$(mktemp)"
trap 'rm -rf "$cache" "$report"' EXIT
command=("$bin/dorvane-cli" search --format json --data-dir "$cache" "$folder")

echo "== dorvane-cli search over $(find "$folder" -name '*.jpg' | wc -l) pictures of 1600 x 1200" \
  "($(du -sh "$folder" | cut -f1)), $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
show "${command[@]}"
for run in cold warm; do
  /usr/bin/time -f '%e %U %S %M' -o "$report.time" "${command[@]}" >"$report"
  read -r wall user sys rss <"$report.time"
  stats="$(python3 -c 'import json,sys; s=json.load(open(sys.argv[1]))["statistics"]; print(s["files"], s["decoded"], s["groups"], s["pairs"])' "$report")"
  read -r files decoded groups pairs <<<"$stats"
  awk -v run="$run" -v wall="$wall" -v cpu="$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" \
    -v rss="$rss" -v files="$files" -v decoded="$decoded" -v groups="$groups" -v pairs="$pairs" \
    'BEGIN { printf "  %-5s %7.2f s wall, %7.2f s cpu, peak RSS %6.1f MiB; %d files (%d decoded), %d groups, %d pairs; %.0f files/s\n", run, wall, cpu, rss / 1024, files, decoded, groups, pairs, files / wall }'
done
rm -f "$report.time"
