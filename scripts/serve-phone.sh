#!/usr/bin/env bash
# Serves the phone build to a phone on the same network: sets up and builds (desktop for the sync service,
# then the web target), and runs the sync service with the page beside its API, over HTTPS (a phone's
# browser keeps data, works offline and installs the app only on a secure origin). Without a certificate of
# its own (TOMMERLY_TLS_CERT / TOMMERLY_TLS_KEY) it makes a self-signed one for this machine's address,
# kept outside the tree; the phone then asks once whether to trust it.
#   scripts/serve-phone.sh [PORT]     (default 8443)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
port=${1:-8443}
scripts/setup.sh
scripts/build.sh "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
scripts/web/build.sh "$root/build-web" >/dev/null

address=$(ip -4 route get 1.1.1.1 2>/dev/null | sed -n 's/.* src \([0-9.]*\).*/\1/p')
address=${address:-127.0.0.1}
state=${XDG_DATA_HOME:-$HOME/.local/share}/tommerly-sync
mkdir -p "$state"
cert=${TOMMERLY_TLS_CERT:-$state/phone-$address.crt}
key=${TOMMERLY_TLS_KEY:-$state/phone-$address.key}
if [ ! -s "$cert" ] || [ ! -s "$key" ]; then
  echo "serve-phone: making a self-signed certificate for $address ($cert)"
  (umask 077 && openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=$address" \
    -addext "subjectAltName=IP:$address,IP:127.0.0.1" -keyout "$key" -out "$cert" 2>/dev/null)
fi
echo "serve-phone: open https://$address:$port/ on the phone (same network); Ctrl-C stops"
exec build/server/tommerly-sync serve --demo --host 0.0.0.0 --port "$port" --web "$root/build-web/site" \
  --tls-cert "$cert" --tls-key "$key"
