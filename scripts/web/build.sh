#!/usr/bin/env bash
# Builds the web target into DIR (default build-web): the Debian-source libraries first (cached outside the
# tree, see libs.sh), then the project with TOMMERLY_WEB on. Extra arguments go to CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir=${1:-$root/build-web}
shift || true
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
"$root/scripts/web/libs.sh" "$dir/web-libs.cmake"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOMMERLY_WEB=ON "$@" >/dev/null
cmake --build "$dir" -j"$jobs"
