#!/usr/bin/env bash
# Peak resident memory of one signature of pictures whose headers claim huge
# sizes: the 35-byte GIF bomb (65535 x 65535), a real 30000 x 30000
# progressive JPEG, and for comparison a 30000 x 30000 baseline JPEG (reduced
# while it is decoded) and 20000 x 20000 TIFFs in tiles and in strips. Each file goes through dorvane-bench-memory (one
# coreMatrixLoad) and, when it is built, `dorvane-cli signature`; the GIF bomb
# also through `dorvane-cli search` of a folder that holds it beside a pair
# of copies. Figures are GNU time's "Maximum resident set size".
#
#   scripts/bench-decode-memory.sh [BIN_DIR_BEFORE]
#
# BIN_DIR_BEFORE: the bin/ of a second build (for example of the commit
# before the memory budget) whose programs are measured on the same files.
# Every run is capped at 8 GiB of address space (and the GIF bomb once more
# at 4 GiB) so that an unbounded decode (the GIF bomb asks for 17 GB) cannot
# push a shared machine into swapping or the kernel's out-of-memory killer;
# a run that hits the cap shows GLib's abort.
# Expects dorvane-bench-memory built (scripts/bench.sh does that); makes the
# pictures once under the data directory (about 40 MB).
set -euo pipefail
# shellcheck source=scripts/bench-common.sh
source "$(dirname "$0")/bench-common.sh"

[ -x "$bin/dorvane-bench-memory" ] || bench_build
dir="$data/decode-memory"
mkdir -p "$dir/folder"

# The GIF bomb: screen and frame of 65535 x 65535, a two-colour table, one
# code of pixel data.
printf 'GIF89a\xff\xff\xff\xff\x80\x00\x00\x00\x00\x00\xff\xff\xff\x2c\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x02\x4c\x01\x00\x3b' \
  >"$dir/bomb.gif"
cp "$dir/bomb.gif" "$dir/folder/bomb.gif"
cp "$root/tests/data/photo-garden.jpg" "$dir/folder/a.jpg"
cp "$root/tests/data/photo-garden.jpg" "$dir/folder/b.jpg"
# Whole pictures, black: a decoder's memory does not depend on content.
for kind in progressive baseline; do
  file="$dir/30000-$kind.jpg"
  if [ ! -s "$file" ]; then
    options="Q=90"
    [ "$kind" = progressive ] && options="Q=90,interlace"
    vips black "$file[$options]" 30000 30000 --bands 3
  fi
done
# 20000 x 20000 TIFFs (1.2 GB of pixels): tiles are decoded a row at a time,
# strips are refused over the budget.
for kind in tiled strip; do
  file="$dir/20000-$kind.tif"
  if [ ! -s "$file" ]; then
    options="compression=deflate"
    [ "$kind" = tiled ] && options="tile,compression=deflate"
    vips black "$file[$options]" 20000 20000 --bands 3
  fi
done

cap=$((8 * 1024 * 1024))

measure() { # label limit-KiB command...
  local label="$1" limit="$2"
  shift 2
  echo "== $label, address-space limit $((limit / 1024 / 1024)) GiB"
  show /usr/bin/time -v "$@"
  (
    ulimit -v "$limit"
    /usr/bin/time -v "$@" 2>&1 || true
  ) | grep -E '^code|"code"|cannot analyse|Maximum resident|Elapsed|Command terminated|failed to allocate' |
    sed 's/^[[:space:]]*/  /'
}

describe() { echo "$(basename "$1"): $(stat -c %s "$1") bytes, $(vipsheader -f width "$1") x $(vipsheader -f height "$1")"; }

for build_bin in "$bin" ${1:+"$1"}; do
  label=after
  [ "$build_bin" = "$bin" ] || label=before
  for file in "$dir/bomb.gif" "$dir/30000-progressive.jpg" "$dir/30000-baseline.jpg" \
    "$dir/20000-tiled.tif" "$dir/20000-strip.tif"; do
    measure "$label: coreMatrixLoad of $(describe "$file")" "$cap" \
      "$build_bin/dorvane-bench-memory" "$file"
    if [ -x "$build_bin/dorvane-cli" ]; then
      measure "$label: dorvane-cli signature of $(basename "$file")" "$cap" \
        "$build_bin/dorvane-cli" signature "$file"
    fi
  done
  measure "$label: coreMatrixLoad of the GIF bomb" $((4 * 1024 * 1024)) \
    "$build_bin/dorvane-bench-memory" "$dir/bomb.gif"
  if [ -x "$build_bin/dorvane-cli" ]; then
    measure "$label: dorvane-cli search of the GIF bomb and a pair" "$cap" \
      "$build_bin/dorvane-cli" search --no-cache --data-dir "$dir/data-dir-$label" "$dir/folder"
  fi
done
