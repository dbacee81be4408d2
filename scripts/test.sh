#!/usr/bin/env bash
# Builds Dorvane and runs every test: first the release build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in release asan; do
  echo "== $preset build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests" >&2
  ctest --preset "$preset"
done

echo "== installed programs" >&2
scripts/check-install.sh build/release
