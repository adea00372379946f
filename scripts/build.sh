#!/usr/bin/env bash
# Configures and builds everything into build/ (program folder build/bin/);
# arguments go to the configuring cmake.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOVELLE_DEBUG_INFO=full "$@" >/dev/null
cmake --build build -j"$(nproc)"
