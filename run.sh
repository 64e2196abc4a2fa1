#!/usr/bin/env bash
# Installs what is needed, builds in Release and runs the player's main job.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target veradin-cli -j"$(nproc)"
exec build/release/tools/veradin-cli/veradin-cli version "${1:-build/release/veradin-engine.log}"
