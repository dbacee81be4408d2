#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking Dorvane
# needs. Safe to run again: it only calls apt-get when something is missing.
#
#   scripts/setup.sh           what building and testing need
#   scripts/setup.sh --bench   also the photographs and tools of scripts/bench.sh
set -euo pipefail

bench=0
for arg in "$@"; do
  case "$arg" in
    --bench) bench=1 ;;
    *)
      echo "usage: scripts/setup.sh [--bench]" >&2
      exit 2
      ;;
  esac
done

packages=(
  build-essential cmake pkg-config clang-format
  clang
  libvips-dev libvips-tools libjpeg-dev libspng-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
  libsqlite3-dev libexpat1-dev libjemalloc-dev zlib1g-dev
  qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  at-spi2-core python3-pyatspi dbus-daemon
)
if [ "$bench" -eq 1 ]; then
  # The benchmark pictures are cut from these wallpapers; GNU time reports
  # peak memory; djpeg is the decoder the first scan is measured against.
  packages+=(plasma-workspace-wallpapers mate-backgrounds gnome-backgrounds time
    libjpeg-turbo-progs)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "setup: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
