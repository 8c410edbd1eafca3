#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, first in
# the normal build and then in a build with the address and
# undefined-behaviour sanitizers; then the engine's threaded tests under the
# thread sanitizer (scripts/tsan.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh

install_missing_packages
for preset in default asan; do
  echo "== $preset build"
  # The suites even in a build folder the demo configured without them.
  extras=(-DORBISFOLD_BUILD_TESTS=ON)
  [ "$preset" = default ] && extras+=(-DORBISFOLD_BUILD_BENCH=ON)
  cmake --preset "$preset" "${extras[@]}"
  cmake --build --preset "$preset" --parallel "$(build_jobs)"
  ctest --preset "$preset"
done
echo "== tsan build (the engine's threads)"
bash scripts/tsan.sh

# The Windows module and its suites under wine (ORBISFOLD_SKIP_WINDOWS=1
# skips them).
bash scripts/test_windows.sh
