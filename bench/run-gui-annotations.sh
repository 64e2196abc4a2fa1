#!/usr/bin/env bash
# Builds the annotation manager benchmark in Release and prints, as a
# Markdown table, the wall time of loading a 10,000-statement transcript next
# to 200 notes, of adding one note and of one position report, alone and with
# the panel's search holding a query (medians and maxima over RUNS runs,
# default 21). BUILD_DIR (default build/bench) is the
# build directory.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build/bench}
cmake -S . -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON >/dev/null
cmake --build "${build}" --target gui-annotation-load -j"$(nproc)"
runtime=$(mktemp -d)
trap 'rm -rf "${runtime}"' EXIT
XDG_RUNTIME_DIR=${runtime} "${build}/bench/gui-annotation-load" "${RUNS:-21}" 2>/dev/null
