#!/usr/bin/env bash
# The comparison stage of a search (TThreadPrefetcher, 2 worker threads,
# threshold 35) over entries made from real signatures of varied pictures
# (random crops of the installed wallpapers, as scripts/bench-compare.sh makes
# them), blended, mirrored, shifted and given noise, with 2 % near copies:
#   a. 100 000 entries, skipping the pairs that provably differ too much;
#   b. the same without skipping (every pair compared), for comparison;
#   c. 1 000 000 entries, skipping.
# a. and c. run once more on a more varied collection (larger shifts and
# noise, fewer matches). Each line shows the command; the program prints the
# entries, groups, matches and seconds of the stage (building the list is not
# timed). Needs: scripts/setup.sh --bench.
#
# DORVANE_BENCH_ENGINE_LARGE  entries of c. (default 1000000)
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
    -DDORVANE_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j2 --target dorvane-bench-compare-engine dorvane-bench-load \
  dorvane-bench-pictures >/dev/null
bin="$build/bin"

count=2000
bench_varied_signatures "$count"

large="${DORVANE_BENCH_ENGINE_LARGE:-1000000}"
echo "== machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
engine() {
  local run=("$bin/dorvane-bench-compare-engine" --threads 2 --threshold 35 "$@" "$signatures")
  show "${run[@]}"
  "${run[@]}" | awk -F': ' '$1 ~ /^(entries|pruning|groups|matches|seconds)$/ { printf "    %s: %s\n", $1, $2 }'
}
echo "== a. 100 000 entries"
engine --count 100000
echo "== b. 100 000 entries, every pair compared"
engine --count 100000 --plain
echo "== c. $large entries"
engine --count "$large"
echo "== a. and c. on a more varied collection"
engine --count 100000 --shift 40 --noise 16
engine --count "$large" --shift 40 --noise 16
