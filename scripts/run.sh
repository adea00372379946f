#!/usr/bin/env bash
# Installs what is missing, builds the program folder (no test program or
# bench) and starts Ovelle.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh" ovelle_program
if [ ! -x "$top/build/bin/Ovelle" ]; then
  echo "Ovelle was not built: see the build's messages above."
  exit 1
fi
exec "$top/build/bin/Ovelle" "$@"
