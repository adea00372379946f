#!/usr/bin/env bash
# Installs what is missing, checks the order of the folders' includes,
# builds everything and runs every test.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
# Every include runs down the order of LAYERS: checked before the build, so
# a file that reaches up fails the run at once.
python3 "$top/scripts/check-layers.py" "$top"
"$top/scripts/build.sh"
cd "$top/build"
ctest --output-on-failure -j"$(nproc)"
