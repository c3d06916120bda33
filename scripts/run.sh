#!/usr/bin/env bash
# Installs what is missing, builds Reelwise and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DREELWISE_BUILD_TESTS=OFF
cmake --build build/release --target reelwise
exec build/release/app/reelwise "$@"
