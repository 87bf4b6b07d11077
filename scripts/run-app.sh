#!/usr/bin/env bash
# Sets up the machine, builds, and starts Tommerly in its window. Arguments are passed to the program. On a
# machine without a display it says so and runs headless instead, writing its pictures to build/screenshots.
# `run-app.sh --tour [LEG...]` walks the tour instead (scripts/tour.sh) and says where its pictures are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
if [ "${1:-}" = "--tour" ]; then
  shift
  exec scripts/tour.sh "$@"
fi
scripts/setup.sh
scripts/build.sh "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shots="$root/build/screenshots"
  echo "run-app: no display here, so no window; running headless and writing screenshots to $shots"
  exec "$root/build/app/tommerly" --headless --screenshot-dir "$shots" "$@"
fi
exec "$root/build/app/tommerly" "$@"
