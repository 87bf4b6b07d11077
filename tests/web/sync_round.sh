#!/usr/bin/env bash
# A sync round from the browser: the sync service serves the phone build itself (serve --web); the
# foreman's page records an "Avvik" that the service takes, then the project leader's page (another
# browser, so its own storage) pulls it into the leader's log. The same scripts as the desktop's sync test.
#   sync_round.sh SYNC_PROGRAM SITE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
program=$1 site=$2
work=$(mktemp -d)
service=""
cleanup() {
  [ -n "$service" ] && kill "$service" 2>/dev/null && wait "$service" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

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
[ -n "$url" ] || { cat "$work/service.log"; echo "sync_round: the service did not start"; exit 1; }
echo "sync_round: service at $url, serving $site"

run() {  # persona script
  local token
  token=$("$program" token "$1" --data-dir "$work/service" | tail -n1)
  node "$here/run_page.mjs" --site "$site" --origin "$url" --timeout 600 \
    --param "persona=$1" --param open=361580 --param "sync=$url" --param "token=$token" \
    --script "$root/tests/app/sync/$2"
}
run bas foreman_records_avvik.script
run leder leader_sees_it.script
