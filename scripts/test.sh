#!/usr/bin/env bash
# Builds Dorvane and runs every test: first the release build, then the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, then one review
# driven through the accessibility interface, then each fuzz target briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

for preset in release asan; do
  echo "== $preset build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  echo "== $preset tests" >&2
  ctest --preset "$preset"
done

# One review driven through the accessibility interface alone, as a screen
# reader would drive it.
echo "== accessibility" >&2
scripts/atspi-check.sh build/release

# A short fuzzing round under the sanitizers: each reader of outside bytes
# over its seeds and 3000 inputs made from them from a fixed seed, so that
# the verdict is the same on every run of a commit (a longer, open-ended
# run: scripts/fuzz.sh SECONDS).
echo "== fuzz" >&2
scripts/fuzz.sh --runs 3000

echo "== installed programs" >&2
scripts/check-install.sh build/release
