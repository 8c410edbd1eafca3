#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/install_missing.sh

install_missing_packages
cmake --preset default
cmake --build --preset default --parallel "$(build_jobs)"
ctest --preset default
