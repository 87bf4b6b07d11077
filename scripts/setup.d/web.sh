#!/usr/bin/env bash
# The phone build's test driver: puppeteer-core (pinned in tests/web/package.json) from the npm registry. It
# drives Debian's chromium and downloads no browser; install scripts are not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir="$root/tests/web"
want=$(node -e 'console.log(require(process.argv[1]).dependencies["puppeteer-core"])' "$dir/package.json")
have=$(node -e 'try { console.log(require(process.argv[1]).version) } catch (e) {}' \
  "$dir/node_modules/puppeteer-core/package.json" 2>/dev/null || true)
[ "$have" = "$want" ] && exit 0
if ! command -v npm >/dev/null 2>&1; then
  echo "web: npm is missing; the browser tests cannot run" >&2
  exit 0
fi
echo "web: installing puppeteer-core $want"
# npm ci takes exactly the versions and hashes of package-lock.json.
(cd "$dir" && npm ci --silent --no-audit --no-fund --ignore-scripts >/dev/null)
