#!/usr/bin/env bash
# Signing in and downloading in the browser: the sync service (its demo organisation) serves the phone build;
# a worker invited by the admin command signs in on the page with the printed code, opens the project (its
# package downloaded, checked and kept in the page's storage), and the page loaded again in the same browser
# is still signed in with the kept token and opens the kept package.
#   signin_download.sh SYNC_PROGRAM SITE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1 site=$2
work=$(mktemp -d)
service=""
cleanup() {
  [ -n "$service" ] && kill "$service" 2>/dev/null && wait "$service" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start() {
  # The log exists, empty, before the service starts: the loop below reads it at once (the
  # started process opens it in its own time), and never a line of a service started before.
  : >"$work/service.log"
  "$program" serve --demo --port 0 --data-dir "$work/service" --web "$site" >"$work/service.log" 2>&1 &
  service=$!
  url=""
  for _ in $(seq 1 100); do
    url=$(sed -n 's/^tommerly-sync: listening on \(http:\/\/[^ ]*\) .*/\1/p' "$work/service.log")
    [ -n "$url" ] && break
    sleep 0.1
  done
  [ -n "$url" ] || { cat "$work/service.log"; echo "signin_download: the service did not start"; exit 1; }
}
# The first start seeds the demo organisation; the worker is invited between two starts.
start
kill "$service" && wait "$service" 2>/dev/null || true
service=""
invited=$("$program" account invite --firm dev-firma --name "Kari Arbeider" --role worker --data-dir "$work/service")
account=$(sed -n 's/^konto //p' <<<"$invited")
code=$(sed -n 's/^kode //p' <<<"$invited")
[ -n "$code" ] || { echo "$invited"; echo "signin_download: no invitation code"; exit 1; }
"$program" project member add --project 361580 --account "$account" --data-dir "$work/service" >/dev/null
start
echo "signin_download: service at $url, $account invited"

# The code is typed as the person types it; it lives only in this run's folder.
cat >"$work/signin.script" <<SCRIPT
expect "Logg inn med invitasjonskode"
tap "Logg inn med invitasjonskode"
tap "XXXX-XXXX-XXXX-…"
type "$code"
tap "Logg inn"
wait 300
expect "Linbakken 15"
tap "Linbakken 15"
wait 600
expect "Linbakken 15 · 361580"
log signed in and opened the downloaded project
quit
SCRIPT
node "$here/run_page.mjs" --site "$site" --origin "$url" --timeout 400 --param "sync=$url" \
  --script "$work/signin.script" --then-script "$here/signed_in_again.script" --then-param "sync=$url"
