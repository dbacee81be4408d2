#!/usr/bin/env bash
# Time to stop after Ctrl+C during video analysis: dorvane-cli searches a
# folder of videos with an empty cache, gets SIGINT after DELAY seconds (while
# media loaders run) and is timed from the signal to its exit. Prints each
# run, the median, and whether a media loader outlived the program.
#
#   scripts/bench-abort-video.sh [BUILD_DIR]     (default build/release)
#
# The clips (COUNT, default 12, of 720p H.264 with noise, 20 s, a key frame
# every 250 frames) are made once with ffmpeg in BUILD_DIR/bench-abort-clips
# (or $DORVANE_BENCH_CLIPS). RUNS (default 5) sets the number of runs, DELAY
# (default 2) the seconds before the signal.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
cli=$build/bin/dorvane-cli
clips=${DORVANE_BENCH_CLIPS:-$build/bench-abort-clips}
count=${COUNT:-12}
runs=${RUNS:-5}
delay=${DELAY:-2}

if [ ! -x "$cli" ] || [ ! -x "$build/bin/framefetch" ]; then
  echo "bench-abort-video: $cli or framefetch not found; build first" >&2
  exit 1
fi
mkdir -p "$clips"
for ((i = 0; i < count; i++)); do
  out=$clips/clip$i.mp4
  if [ ! -s "$out" ]; then
    echo "bench-abort-video: making $out" >&2
    ffmpeg -v error -nostdin -y -f lavfi \
      -i "testsrc2=size=1280x720:rate=25:duration=20" \
      -vf "hue=h=$((i * 29)),noise=alls=20:allf=t" \
      -c:v libx264 -preset ultrafast -g 250 -pix_fmt yuv420p "$out"
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Media loaders whose parent is the given process.
loaders_of() {
  local pid=$1 stat
  for stat in /proc/[0-9]*/stat; do
    read -r line <"$stat" 2>/dev/null || continue
    case $line in *"(framefetch)"*) ;; *) continue ;; esac
    set -- ${line##*) }
    [ "$2" = "$pid" ] && echo "${stat//[^0-9]/}"
  done
  return 0
}

echo "== Ctrl+C after ${delay} s of dorvane-cli search over $count videos (720p, 20 s)," \
  "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
printf '  $ %q search --data-dir <empty> %q   (SIGINT after %s s)\n' "$cli" "$clips" "$delay"
times=()
for ((run = 1; run <= runs; run++)); do
  rm -rf "$work/data"
  "$cli" search --data-dir "$work/data" "$clips" >"$work/out" 2>"$work/err" &
  pid=$!
  sleep "$delay"
  loaders=$(loaders_of "$pid")
  running=$(echo -n "$loaders" | grep -c . || true)
  start=$(date +%s.%N)
  kill -INT "$pid"
  status=0
  wait "$pid" || status=$?
  end=$(date +%s.%N)
  left=0
  for loader in $loaders; do
    if [ -e "/proc/$loader/stat" ] && ! grep -q ') Z ' "/proc/$loader/stat" 2>/dev/null; then
      left=$((left + 1))
    fi
  done
  seconds=$(echo "$end - $start" | bc -l)
  times+=("$seconds")
  printf '  run %d: %.3f s to stop (exit %d, %d media loader(s) running at the signal,' \
    "$run" "$seconds" "$status" "$running"
  printf ' %d of them left after, "cannot analyse" lines: %d)\n' "$left" \
    "$(grep -c 'cannot analyse' "$work/err" || true)"
done
median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{ v[NR] = $1 } END {
  if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
printf '  median: %.3f s over %d runs\n' "$median" "$runs"
