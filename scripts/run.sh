#!/usr/bin/env bash
# Builds the release programs and starts the Dorvane window. Folders given
# are added to its folder list:
#
#   scripts/run.sh ~/Pictures /media/usb
#
# The search without a window is dorvane-cli:
#   build/release/bin/dorvane-cli search ~/Pictures
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Built in the project folder; relative folders mean where we were called.
(cd "$root" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target dorvane dorvane-cli framefetch >/dev/null)
exec "$root/build/release/bin/dorvane" "$@"
