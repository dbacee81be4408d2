#!/usr/bin/env bash
# Comparisons per second of coreMatrixCompare over every pair of 2 000
# signatures of varied pictures (random crops of the installed wallpapers),
# checked pair by pair against the literal comparison, whose throughput is
# reported too. Expects the programs built (scripts/bench.sh does that).
# Extra arguments go to the benchmark program (Google Benchmark flags).
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

count="${DORVANE_BENCH_SIGNATURES:-2000}"
bench_varied_signatures "$count"

echo "== coreMatrixCompare: all pairs, threshold 35, one thread"
compare=("$bin/dorvane-bench-compare" --benchmark_repetitions=3
  --benchmark_report_aggregates_only=true "$@" "$signatures")
show "${compare[@]}"
"${compare[@]}"
