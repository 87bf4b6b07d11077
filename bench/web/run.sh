#!/usr/bin/env bash
# The phone build's figures, each against its reference in the same run:
# - time to "klar": the page in headless Chromium (from navigation) against the desktop program headless
#   (from its start), both on the bundled package, RUNS times each, medians;
# - download size of the page (HTML and JS), the program (.wasm) and the package, raw and gzip -9;
# - the drawing's frames in the page: main-thread work per frame (the browser's GPU process draws after).
#   bench/web/run.sh [BUILD_WEB [BUILD [RUNS]]]      (defaults: build-web, build, 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
web=${1:-$root/build-web} desktop=${2:-$root/build} runs=${3:-5}
site=$web/site
run_page=(node "$root/tests/web/run_page.mjs" --site "$site")

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

echo "== time to \"klar\" ($runs runs each)"
web_times=() desktop_times=()
for _ in $(seq "$runs"); do
  t=$("${run_page[@]}" --until-log "[Tommerly] load: klar" --timing --timeout 60 |
    sed -n 's/^\[timing\] .* \([0-9.]*\) s after navigation$/\1/p')
  web_times+=("$t")
  data=$(mktemp -d)
  start=$(date +%s%N)
  # The desktop program headless with GL on the same package, stopped at its first "klar".
  while IFS= read -r line; do
    case "$line" in *"[Tommerly] load: klar"*)
      desktop_times+=("$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN {printf "%.3f", (b - a) / 1e9}')")
      break ;;
    esac
  done < <("$desktop/app/tommerly" --headless --frames 600 --data-dir "$data" 2>&1)
  rm -rf "$data"
done
w=$(printf '%s\n' "${web_times[@]}" | median)
d=$(printf '%s\n' "${desktop_times[@]}" | median)
echo "page in headless Chromium: ${web_times[*]} s; median $w s"
echo "desktop program headless:  ${desktop_times[*]} s; median $d s"
awk -v w="$w" -v d="$d" 'BEGIN {printf "ratio page / desktop: %.2f\n", w / d}'

echo "== download size (raw, gzip -9)"
size() {  # label files...
  local label=$1 raw gz
  shift
  raw=$(cat "$@" | wc -c)
  gz=$(cat "$@" | gzip -9 | wc -c)
  printf '%-28s %9d bytes  %9d gzip\n' "$label" "$raw" "$gz"
}
size "page (html, js, glue, sw)" "$site/index.html" "$site/app.js" "$site/tommerly.js" "$site/sw.js" \
  "$site/manifest.webmanifest"
size "program (tommerly.wasm)" "$site/tommerly.wasm"
mapfile -t package < <(sed "s|^|$site/package/|" "$site/package/index.txt")
size "package (${#package[@]} files)" "${package[@]}"
echo "(gzip of the package as one stream; the fonts and the .glb are already compressed)"

echo "== the drawing's frames in the page"
"${run_page[@]}" --script "$root/bench/web/drawing_frames.script" --frames-after-log "drawing frames from here" \
  --timeout 120 | grep '^\[frames\]'
