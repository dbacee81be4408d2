#!/usr/bin/env bash
# Peak resident memory of one coreMatrixLoad of a 50-megapixel JPEG
# (8660 x 5773, made from an installed wallpaper), baseline and progressive:
# the process's high-water mark before and after the load, and the same
# process under GNU time. Expects the programs built (scripts/bench.sh does
# that).
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

# From the largest photograph there is, scaled up.
bench_source_list=bench_largest_source bench_pictures huge 1 --seed 50 --size 8660x5773 --quality 92
bench_source_list=bench_largest_source bench_pictures huge-progressive 1 --seed 50 \
  --size 8660x5773 --quality 92 --progressive

for kind in huge huge-progressive; do
  file="$data/$kind/pic-00000.jpg"
  echo "== coreMatrixLoad of one $kind JPEG: $(vipsheader -f width "$file") x $(vipsheader -f height "$file")," \
    "$(du -h "$file" | cut -f1)"
  show "$bin/dorvane-bench-memory" "$file"
  "$bin/dorvane-bench-memory" "$file" | sed 's/^/  /'
  if [ -x /usr/bin/time ]; then
    show /usr/bin/time -v "$bin/dorvane-bench-memory" "$file"
    /usr/bin/time -v "$bin/dorvane-bench-memory" "$file" 2>&1 >/dev/null |
      grep -E 'Maximum resident|Elapsed' | sed 's/^[[:space:]]*/  /'
  fi
done
