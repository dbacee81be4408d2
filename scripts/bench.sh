#!/usr/bin/env bash
# Builds the benchmark programs in build/bench and runs the core library's
# benchmarks: comparison throughput, signature loading against vipsthumbnail,
# and the memory of one large load. Every figure is printed with the command
# that produced it. Pictures are made on the first run (a few minutes) and
# kept in build/bench/data. Needs: scripts/setup.sh --bench.
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //')," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== building the benchmark programs in $build"
bench_build

"$root/scripts/bench-compare.sh"
echo
"$root/scripts/bench-load.sh"
echo
"$root/scripts/bench-memory.sh"
