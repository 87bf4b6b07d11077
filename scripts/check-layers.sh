#!/usr/bin/env bash
# Fails when a layer reaches up: core may include neither engine/ nor app/, engine may not include app/.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
bad=0
if grep -rnE '#include *[<"](engine|app)/' core 2>/dev/null; then bad=1; fi
if grep -rnE '#include *[<"]app/' engine 2>/dev/null; then bad=1; fi
if [ $bad = 1 ]; then echo "layer rule broken (see the lines above)"; exit 1; fi
echo "layers ok"
