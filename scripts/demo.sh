#!/usr/bin/env bash
# Installs what is missing, builds, and shows the module at work through
# the host.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh

install_missing_packages
cmake --preset default
cmake --build --preset default --parallel "$(build_jobs)"

module=build/orbisfold.so
echo
echo "== Entry points exported by $module"
nm -D --defined-only "$module" | awk '{ print "  " $3 }'

echo
echo "== The host loads the module and calls its entry point"
ctest --preset default -R '^(Spine|HandleSuites/Spine|ModuleExports)'
