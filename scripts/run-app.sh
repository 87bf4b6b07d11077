#!/usr/bin/env bash
# Sets up the machine, builds, and starts Tommerly. Arguments are passed to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec "$root/build/app/tommerly" "$@"
