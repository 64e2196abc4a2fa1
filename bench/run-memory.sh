#!/usr/bin/env bash
# Builds the benchmarks in Release and runs the allocator and rescale ones.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_memory -j"$(nproc)"
build/bench/bench/bench_memory "$@"
