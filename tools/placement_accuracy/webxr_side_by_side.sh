#!/usr/bin/env bash
# The house placed by its two outer corners on the same seeded sites by the desktop program (the simulated
# phone, with its tracker's errors) and by the phone build in headless Chromium over WebXR (iwer, tracking
# the site exactly), the check screen's own moves (tests/app/screens/check/record_a_wall.script) in both;
# each run ends with the app's placement against the site (--report-placement). Prints one line per seed
# and build, then the placed share and the share of elements within the estimate for each.
#   tools/placement_accuracy/webxr_side_by_side.sh [RUNS] [FIRST_SEED]   (after scripts/build.sh and
#   scripts/web/build.sh; default 10 runs from seed 1)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-10}
first=${2:-1}
script="$root/tests/app/screens/check/record_a_wall.script"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for ((s = first; s < first + runs; ++s)); do
  data=$(mktemp -d -p "$out")
  "$root/build/app/tommerly" --headless --no-render --persona arbeider --open 361580 --site-seed "$s" \
    --report-placement --data-dir "$data" --script "$script" 2>&1 | grep -a "\[placement-report\]" |
    sed "s/^/desktop seed $s: /" >>"$out/desktop" || echo "desktop seed $s: [placement-report] no report" >>"$out/desktop"
  node "$root/tests/web/run_page.mjs" --site "$root/build-web/site" --xr iwer --script "$script" \
    --param persona=arbeider --param open=361580 --param site-seed="$s" --param report-placement= --timeout 600 \
    2>&1 | grep -a "\[placement-report\]" | sed "s/^/webxr   seed $s: /" >>"$out/webxr" ||
    echo "webxr   seed $s: [placement-report] no report" >>"$out/webxr"
done
cat "$out/desktop" "$out/webxr"
for build in desktop webxr; do
  awk -v b="$build" '
    { n++ }
    /placed,/ { placed++; split($0, f, ", "); e = f[2] + 0; w = f[3] + 0; elements += e; within += w }
    END { printf "%s: placed %d of %d runs; %d of %d elements (%.1f %%) within the estimate\n", b, placed, n,
          within, elements, elements ? 100 * within / elements : 0 }' "$out/$build"
done
