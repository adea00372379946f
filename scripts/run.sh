#!/usr/bin/env bash
# Installs what is missing, builds everything and starts Ovelle.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
if [ ! -x "$top/build/bin/Ovelle" ]; then
  echo "Ovelle is not built yet: its application object and windows do not exist so far."
  echo "The libraries and their tests are built (scripts/test.sh runs them)."
  exit 1
fi
exec "$top/build/bin/Ovelle" "$@"
