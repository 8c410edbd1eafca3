#!/usr/bin/env bash
# The engine's tests under the thread sanitizer: the threaded engine
# against the plain loops (1 to 15 threads, cancels) and the rest of the
# engine suite. By default the threaded tests and a part of the others (the
# smoke part CI runs); ORBISFOLD_TSAN_FULL=1 runs the whole engine suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh

install_missing_packages
cmake --preset tsan
cmake --build --preset tsan --parallel "$(build_jobs)"
filter='ThreadedEngine.*:EngineDifferential.LargerChunks*:EngineDifferential.OutOfRange*'
if [ "${ORBISFOLD_TSAN_FULL:-0}" = 1 ]; then
  filter='*'
fi
# Any report fails the run.
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" build-tsan/test_bake --gtest_filter="$filter"
