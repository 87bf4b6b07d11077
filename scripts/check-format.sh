#!/usr/bin/env bash
# Fails when a C++ file of the repository is not formatted by its .clang-format.
set -u
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
files=$(git ls-files '*.cpp' '*.h' 2>/dev/null) || { echo "not a git checkout; nothing checked"; exit 0; }
out=$(echo "$files" | xargs clang-format --dry-run -Werror 2>&1)
if [ -n "$out" ]; then
  echo "$out" | grep -E '^[^ ].*(warning|error)' | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
  exit 1
fi
echo "formatting ok"
