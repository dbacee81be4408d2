#!/usr/bin/env bash
# Builds the release programs and searches the given folders for similar
# pictures and videos with dorvane-cli (the program's window comes later).
# Every argument goes to "dorvane-cli search"; with none, the current folder
# is searched. Example: scripts/run.sh --format json ~/Pictures
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# Built in the project folder; the folders are read from where we were called.
(cd "$root" && cmake --preset release >/dev/null &&
  cmake --build --preset release --target dorvane-cli framefetch >/dev/null)
if [ $# -eq 0 ]; then
  set -- "$PWD"
fi
exec "$root/build/release/bin/dorvane-cli" search "$@"
