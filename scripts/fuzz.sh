#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a while over a copy of its
# seed corpus in fuzz/corpus/. New inputs stay in the copy, never in the
# repository. Fails when a target finds a crash, a leak, a time-out or too
# much memory; the input that did it is kept under build/fuzz/artifacts/.
#
#   scripts/fuzz.sh [SECONDS | --runs N] [TARGET...]
#
# SECONDS per target (default 60); or --runs N: N mutations from a fixed
# seed, the same inputs on every machine, so that a test run's verdict
# depends only on the commit. TARGET names as in fuzz/corpus/ (default all):
# picture_decode media_answer language_document settings_file.
# DORVANE_FUZZ_BUILD overrides the build folder (default build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=60
runs=
if [ $# -gt 1 ] && [ "$1" = --runs ] && [[ "$2" =~ ^[0-9]+$ ]]; then
  runs=$2
  shift 2
elif [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
budget=(-max_total_time="$seconds")
if [ -n "$runs" ]; then
  budget=(-seed=1 -runs="$runs")
  # Hash tables and worker threads would steer the mutations differently
  # from run to run.
  export QT_HASH_SEED=0 VIPS_CONCURRENCY=1
fi
all=(picture_decode media_answer language_document settings_file)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=("${all[@]}")
fi
for t in "${targets[@]}"; do
  if [ ! -d "fuzz/corpus/$t" ]; then
    echo "fuzz: unknown target '$t' (targets: ${all[*]})" >&2
    exit 2
  fi
done

build=${DORVANE_FUZZ_BUILD:-build/fuzz}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DDORVANE_BUILD_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDORVANE_BUILD_TESTS=OFF -DDORVANE_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

# Largest input per target: pictures big enough for every format's headers
# and a few strips, the rest well above their seeds.
max_len() {
  case "$1" in
    picture_decode) echo 65536 ;;
    media_answer) echo 256 ;;
    language_document) echo 16384 ;;
    settings_file) echo 8192 ;;
  esac
}

work=$(mktemp -d "${TMPDIR:-/tmp}/dorvane-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The targets write their input to a file per run; in memory that costs
# nothing, on disk the settings file's flushed saves would dominate.
run_tmp=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  run_tmp=/dev/shm
fi
failed=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
  cp fuzz/corpus/"$t"/* "$work/$t/corpus/"
  if [ -n "$runs" ]; then
    echo "== fuzz $t: $runs runs from seed 1" >&2
  else
    echo "== fuzz $t for $seconds s" >&2
  fi
  status=0
  # A picture that takes more than 30 s or a reader more than 10 s hangs.
  timeout=10
  [ "$t" = picture_decode ] && timeout=30
  TMPDIR="$run_tmp" "$build/bin/fuzz_$t" "$work/$t/corpus" "${budget[@]}" \
    -max_len="$(max_len "$t")" -rss_limit_mb=2048 -timeout="$timeout" \
    -artifact_prefix="$work/$t/artifacts/" -print_final_stats=1 \
    >"$work/$t/log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$work/$t/log" >&2 || true
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/$t/artifacts")" ]; then
    kept="$build/artifacts/$t"
    mkdir -p "$kept"
    cp "$work/$t/artifacts/"* "$kept/" 2>/dev/null || true
    cp "$work/$t/log" "$kept/last.log"
    grep -E 'ERROR|SUMMARY|fuzz_' "$work/$t/log" | head -20 >&2 || true
    echo "fuzz: $t FAILED (exit $status); inputs and log in $kept" >&2
    failed+=("$t")
  else
    echo "fuzz: $t ok, corpus $(ls "$work/$t/corpus" | wc -l) inputs" >&2
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failures in ${failed[*]}" >&2
  exit 1
fi
