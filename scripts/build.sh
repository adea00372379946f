#!/usr/bin/env bash
# Configures build/ and builds into it (program folder build/bin/): every
# target, or only those named as arguments. The run and test commands
# configure alike, so what one built the other reuses.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
