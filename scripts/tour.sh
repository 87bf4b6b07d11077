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
(cd build && ctest -R "$pattern" --no-tests=error --output-on-failure -j"$(nproc)") || status=$?

pictures="$root/build/tour"
legs=("$@")
if [ ${#legs[@]} -eq 0 ]; then
  for script in tools/tour/*.script; do legs+=("$(basename "$script" .script)"); done
fi
echo "tour: pictures in $pictures/<leg>/, in the order taken:"
for leg in "${legs[@]}"; do
  # model.png and last-frame.png are the program's own pictures of every run, not stops of the tour.
  find "$pictures/$leg" -maxdepth 1 -name '[0-9]*.png' 2>/dev/null | sort | sed "s|^$root/||; s|^|  |" || true
done
exit "$status"
