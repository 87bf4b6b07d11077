#!/usr/bin/env bash
# The phone build's test tools from the npm registry, pinned in tests/web/package.json (and its lock file):
# puppeteer-core drives Debian's chromium (it downloads no browser), iwer is the WebXR runtime the page's AR
# tests run on. Install scripts are not run.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
dir="$root/tests/web"
missing=$(node -e '
  const fs = require("fs"), path = require("path");
  const deps = require(process.argv[1]).dependencies;
  for (const [name, want] of Object.entries(deps)) {
    let have = "";
    try { have = JSON.parse(fs.readFileSync(path.join(process.argv[2], name, "package.json"))).version; } catch (e) {}
    if (have !== want) console.log(name + "@" + want);
  }' "$dir/package.json" "$dir/node_modules")
[ -z "$missing" ] && exit 0
if ! command -v npm >/dev/null 2>&1; then
  echo "web: npm is missing; the browser tests cannot run" >&2
  exit 0
fi
echo "web: installing" $missing
# npm ci takes exactly the versions and hashes of package-lock.json.
(cd "$dir" && npm ci --silent --no-audit --no-fund --ignore-scripts >/dev/null)
