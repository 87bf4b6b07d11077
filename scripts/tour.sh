#!/usr/bin/env bash
# The tour: builds, then walks every screen of the app by the scripts in tools/tour/ (each leg headless, side
# by side, as the tests run them) and says where the pictures are. Exits non-zero when a leg fails: its
# error line names the script line and what was on screen.
#   scripts/tour.sh [LEG...]      (a leg is a script's name without .script; default: all of them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
scripts/build.sh "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo

pattern='^tour\.'
if [ $# -gt 0 ]; then
  pattern="^tour\\.($(IFS='|'; echo "$*"))\$"
fi
status=0
(cd build && ctest -R "$pattern" --output-on-failure -j"$(nproc)") || status=$?

pictures="$root/build/tour"
if [ -d "$pictures" ]; then
  echo "tour: pictures in $pictures/<leg>/, in the order taken:"
  for leg in "$pictures"/*/; do
    # model.png and last-frame.png are the program's own pictures of every run, not stops of the tour.
    find "$leg" -maxdepth 1 -name '[0-9]*.png' | sort | sed "s|^$root/||; s|^|  |"
  done
fi
exit "$status"
