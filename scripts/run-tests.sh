#!/usr/bin/env bash
# Sets up the machine, builds, and runs every test: the normal build, then the sanitizer build, then the
# bounded fuzz runs. Exits non-zero on the first failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh

echo "== build (RelWithDebInfo)"
scripts/build.sh "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "== tests"
(cd build && ctest --output-on-failure --timeout 900 -j"$(nproc)")

echo "== web build (WebAssembly, Debian-source libraries cached in ${TOMMERLY_WEB_CACHE:-/var/cache/tommerly-web})"
scripts/web/build.sh "$root/build-web"
echo "== web tests (node and headless Chromium)"
(cd build-web && ctest --output-on-failure --timeout 600 -j"$(nproc)")

echo "== build (AddressSanitizer + UndefinedBehaviorSanitizer)"
scripts/build.sh "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTOMMERLY_SANITIZE=ON
echo "== tests under sanitizers"
# The long walks of the simulated site (the scan and site-pane tour legs, the scanning runs of the accuracy
# tool, the scan round of the screen test, the fitter's outlier table) run in the build above; under the
# sanitizers each would take a quarter of an hour on its own, and the same code runs there in the shorter
# scan, site and fitter tests. The two phones' end-to-end run loads the large generated row (a million
# triangles) in four runs of the program; unoptimised under the sanitizers its runs outgrow their bound, and
# the same client and service code runs there in OrgEndToEnd, CarriedVerdictsEndToEnd and SignOutTest.
long_walks='^(tour[.](scan|site|site-refused)|placement_accuracy[.]scan.*|ScanScreen[.]AScanRound.*|ScanFitter[.]OutliersDoNotMove.*|Stores/TwoDevicesLargeModelEndToEnd[.].*)$'
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure --timeout 1800 -j"$(nproc)" -E "$long_walks")

if [ -x scripts/run-fuzz.sh ]; then
  echo "== fuzzing (bounded)"
  scripts/run-fuzz.sh
fi
