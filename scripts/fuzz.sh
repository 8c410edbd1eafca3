#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and
# undefined-behaviour sanitizers in build-fuzz, and runs each one for a
# while on a copy of its corpus folder.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# SECONDS is the time per target (60 when not given); TARGET names such as
# action_file or fast_png pick targets (all of them when none is given).
# Inputs that crash a target, or break one of its checks, are left in
# build-fuzz/fuzz-findings/TARGET/; copy them into fuzz/corpus/TARGET/ once
# the fault is mended, so the tests replay them from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
if ! [[ $seconds =~ ^[0-9]+$ ]]; then
  echo "usage: $0 [SECONDS] [TARGET...]" >&2
  exit 2
fi
build=${ORBISFOLD_FUZZ_BUILD_DIR:-build-fuzz}

source scripts/install_missing.sh
# clang and its libFuzzer runtime, beside what every build needs.
orbisfold_build_packages+=(clang libclang-rt-dev)
install_missing_packages build
jobs=$(build_jobs)

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBISFOLD_BUILD_FUZZ=ON -DORBISFOLD_BUILD_TESTS=OFF -DORBISFOLD_BUILD_BENCH=OFF
cmake --build "$build" --target orbisfold_fuzz --parallel "$jobs"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for folder in fuzz/corpus/*/; do targets+=("$(basename "$folder")"); done
fi

failed=()
for name in "${targets[@]}"; do
  program="$build/fuzz/fuzz_$name"
  if [ ! -x "$program" ]; then
    echo "no fuzz target $name" >&2
    exit 2
  fi
  # The corpus grows while the fuzzer runs; the copy keeps fuzz/corpus to
  # the small hand-picked seeds.
  work="$build/fuzz-work/$name"
  findings="$build/fuzz-findings/$name"
  rm -rf "$work"
  mkdir -p "$work" "$findings"
  cp fuzz/corpus/"$name"/* "$work"/
  echo "== $name for ${seconds}s"
  # One process, one thread: a bad input fails through the normal error
  # path, and a finding is reproduced by running the program on the file.
  if ! "$program" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="$findings/" "$work"; then
    failed+=("$name")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "findings in: ${failed[*]} (see $build/fuzz-findings/)" >&2
  exit 1
fi
echo "no findings"
