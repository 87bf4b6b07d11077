#!/usr/bin/env bash
# Fails when a layer reaches up: core may include neither engine/ nor app/ nor server/, engine may not include
# app/ or server/, and the sync service (server/) stands on core alone. The app talks to it over HTTP only.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
bad=0
if grep -rnE '#include *[<"](engine|app|server)/' core 2>/dev/null; then bad=1; fi
if grep -rnE '#include *[<"](app|server)/' engine 2>/dev/null; then bad=1; fi
if grep -rnE '#include *[<"](engine|app)/' server 2>/dev/null; then bad=1; fi
if grep -rnE '#include *[<"]server/' app 2>/dev/null; then bad=1; fi
if [ $bad = 1 ]; then echo "layer rule broken (see the lines above)"; exit 1; fi
echo "layers ok"
