#!/usr/bin/env bash
# Times the video signature: framefetch on 60 s H.264 clips at 1080p and
# 2160p (a key frame every 250 frames, B-frames, film-grain-like noise so the
# bit rate is that of a good-quality film), pinned to one core.
#
#   scripts/bench-video.sh [BUILD_DIR]     (default build/release)
#
# The clips are made once with ffmpeg and kept in BUILD_DIR/bench-clips (or
# $DORVANE_BENCH_CLIPS); making the 2160p clip takes several minutes. RUNS
# (default 5) sets the number of timed runs per clip; the first run of each
# clip is a warm-up and is not counted.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/release}
framefetch=$build/bin/framefetch
clips=${DORVANE_BENCH_CLIPS:-$build/bench-clips}
runs=${RUNS:-5}

if [ ! -x "$framefetch" ]; then
  echo "bench-video: $framefetch not found; build first" >&2
  exit 1
fi
mkdir -p "$clips"

make_clip() { # size name
  local out=$clips/$2
  if [ ! -s "$out" ]; then
    echo "bench-video: making $out" >&2
    ffmpeg -v error -nostdin -y -f lavfi \
      -i "testsrc2=size=$1:rate=25:duration=60,noise=alls=10:allf=t" \
      -c:v libx264 -preset veryfast -g 250 -pix_fmt yuv420p "$out.part.mp4"
    mv "$out.part.mp4" "$out"
  fi
  echo "$out"
}

answer=$(mktemp)
trap 'rm -f "$answer"' EXIT

# Milliseconds of wall time for one framefetch run on core 0; fails unless
# the answer is code 0 and a whole record.
time_one() {
  local start end
  start=$(date +%s%N)
  taskset -c 0 "$framefetch" "$1" >"$answer"
  end=$(date +%s%N)
  if [ "$(stat -c %s "$answer")" -ne 86 ] || [ "$(head -c 2 "$answer" | od -An -tx1 | tr -d ' ')" != "0000" ]; then
    echo "bench-video: framefetch gave no signature for $1" >&2
    exit 1
  fi
  echo $(((end - start) / 1000000))
}

echo "command: taskset -c 0 $framefetch CLIP (wall time, $runs runs after one warm-up)"
printf '%-26s %8s %8s %8s\n' clip min_ms median_ms max_ms
for spec in 1920x1080:h264-1080p-60s.mp4 3840x2160:h264-2160p-60s.mp4; do
  clip=$(make_clip "${spec%%:*}" "${spec#*:}")
  time_one "$clip" >/dev/null # warm-up: the file into the page cache
  times=()
  for _ in $(seq "$runs"); do
    times+=("$(time_one "$clip")")
  done
  sorted=($(printf '%s\n' "${times[@]}" | sort -n))
  printf '%-26s %8s %8s %8s\n' "$(basename "$clip")" "${sorted[0]}" \
    "${sorted[$((runs / 2))]}" "${sorted[$((runs - 1))]}"
done
