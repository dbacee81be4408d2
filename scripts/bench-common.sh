# shellcheck shell=bash disable=SC2034  # variables used by the scripts that source this
# Shared by the benchmark scripts (sourced, not run): where things are, the
# build of the benchmark programs, the photographs the pictures are made from,
# and timing.
#
# DORVANE_BENCH_BUILD   build directory (default build/bench)
# DORVANE_BENCH_DATA    generated pictures (default <build>/data; never committed)
# DORVANE_BENCH_REPEAT  timed runs per command (default 5)

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${DORVANE_BENCH_BUILD:-$root/build/bench}"
data="${DORVANE_BENCH_DATA:-$build/data}"
repeat="${DORVANE_BENCH_REPEAT:-5}"
# The build puts its programs in bin/; older trees kept them beside their
# sources' folder.
bin="$build/bin"
[ -d "$bin" ] || bin="$build/bench"

# Prints a command the way it is run, so that every figure can be traced back.
show() {
  printf '  $'
  printf ' %q' "$@"
  printf '\n'
}

# Configures and builds the benchmark programs (release, two jobs at most).
bench_build() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVANE_BUILD_TESTS=OFF \
    -DDORVANE_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" -j2 --target dorvane-bench-compare dorvane-bench-load \
    dorvane-bench-memory dorvane-bench-pictures >/dev/null
  [ -x "$build/bin/dorvane-bench-load" ] && bin="$build/bin"
  return 0
}

# The installed wallpaper photographs, one "pixels<TAB>path" a line: of the
# many sizes Plasma ships of one wallpaper only the largest, and nothing under
# 1000 pixels a side (previews, tiles).
bench_sources_sized() {
  local file w h key
  find /usr/share/wallpapers /usr/share/backgrounds -type f \
    \( -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.png' -o -iname '*.webp' \) \
    ! -name 'screenshot.*' 2>/dev/null | LC_ALL=C sort | while read -r file; do
    w="$(vipsheader -f width "$file" 2>/dev/null)" || continue
    h="$(vipsheader -f height "$file" 2>/dev/null)" || continue
    if [ "$w" -lt 1000 ] || [ "$h" -lt 1000 ]; then
      continue
    fi
    key="$file"
    if [[ "$(basename "$file")" =~ ^[0-9]+x[0-9]+\. ]]; then
      key="$(dirname "$(dirname "$file")")"
    fi
    printf '%s\t%s\t%s\n' "$key" "$((w * h))" "$file"
  done | LC_ALL=C sort -t $'\t' -k1,1 -k2,2nr | awk -F '\t' '!seen[$1]++ { print $2 "\t" $3 }'
}

bench_sources() { bench_sources_sized | cut -f2; }

# The photograph with the most pixels.
bench_largest_source() { bench_sources_sized | sort -t $'\t' -k1,1nr | head -n 1 | cut -f2; }

# bench_pictures NAME COUNT [generator options]: makes DATA/NAME once; a later
# call with the same arguments finds the pictures there and does nothing.
# bench_source_list names another function than bench_sources to list the
# photographs.
bench_pictures() {
  local name="$1" count="$2"
  shift 2
  local dir="$data/$name"
  # The first word changes whenever the generator makes different pictures.
  local stamp="v2 $count $*"
  if [ -f "$dir/.made" ] && [ "$(cat "$dir/.made")" = "$stamp" ]; then
    return 0
  fi
  local sources
  mapfile -t sources < <("${bench_source_list:-bench_sources}")
  if [ ${#sources[@]} -eq 0 ]; then
    echo "bench: no wallpaper photographs found; run scripts/setup.sh --bench" >&2
    exit 1
  fi
  echo "bench: making $count pictures in $dir from ${#sources[@]} photographs" >&2
  rm -rf "$dir"
  "$bin/dorvane-bench-pictures" --out "$dir" --count "$count" "$@" "${sources[@]}" >/dev/null
  echo "$stamp" >"$dir/.made"
}

# One run of a command: prints "wall-seconds cpu-seconds" (cpu = user +
# system of the command and its children); its output is dropped. On a busy
# machine the processor time of a single-threaded run is the steadier figure.
timed_run() {
  local TIMEFORMAT='%R %U %S' times
  times="$({ time "$@" >/dev/null 2>&1; } 2>&1)" || {
    echo "bench: failed: $*" >&2
    exit 1
  }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$times"
}

# median and best of the numbers given.
median_of() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
best_of() { printf '%s\n' "$@" | sort -g | head -n 1; }

# bench_varied_signatures COUNT: the signatures of COUNT varied pictures in
# DATA/varied.sig, made again whenever the pictures or the library changed
# (signatures depend on the loader). Sets `signatures` to the file.
bench_varied_signatures() {
  local count="$1" library
  bench_pictures varied "$count" --seed 20240601
  signatures="$data/varied.sig"
  library="$(readlink -f "$build/core/libdorvanecore.so")"
  if [ ! -f "$signatures" ] || [ "$library" -nt "$signatures" ] ||
    [ "$data/varied/.made" -nt "$signatures" ]; then
    ls "$data"/varied/pic-*.jpg >"$data/varied.list"
    echo "bench: signatures of $count pictures" >&2
    "$bin/dorvane-bench-load" --signatures "$signatures" --list "$data/varied.list" >/dev/null
  fi
}
