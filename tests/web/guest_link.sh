#!/usr/bin/env bash
# A guest link in the browser: the sync service (its demo organisation) serves the phone build; the project
# leader's token asks it for a single-use guest invite of the show house; the page opened with the link's
# code shows the house's guest view with its model, and opened again with the same code shows why it is
# refused. The pictures go into SHOTS when given.
#   guest_link.sh SYNC_PROGRAM SITE [SHOTS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1 site=$2 shots=${3:-}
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
"$program" serve --port 0 --data-dir "$work/service" --web "$site" --demo >"$work/service.log" 2>&1 &
service=$!
url=""
for _ in $(seq 1 100); do
  url=$(sed -n 's/^tommerly-sync: listening on \(http:\/\/[^ ]*\) .*/\1/p' "$work/service.log")
  [ -n "$url" ] && break
  sleep 0.1
done
[ -n "$url" ] || { cat "$work/service.log"; echo "guest_link: the service did not start"; exit 1; }

token=$("$program" token leder --data-dir "$work/service" --demo | tail -n1)
code=$(URL="$url" TOKEN="$token" node -e '
  fetch(process.env.URL + "/v1/showhouses/361580/guest-invites", {method: "POST",
    headers: {Authorization: "Bearer " + process.env.TOKEN, "Content-Type": "application/json"}, body: "{}"})
    .then((r) => r.json()).then((j) => console.log(j.code || ""), () => console.log(""));')
[ -n "$code" ] || { cat "$work/service.log"; echo "guest_link: no guest invite was issued"; exit 1; }
echo "guest_link: service at $url, an invite issued"

for script in guest_view.script guest_refused.script; do
  node "$here/run_page.mjs" --site "$site" --origin "$url" --timeout 300 --param "gjest=$code" \
    --script "$here/$script" ${shots:+--shots "$shots"}
done
