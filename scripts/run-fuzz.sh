#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from a seed corpus.
# FUZZ_SECONDS (default 60) is the time per target.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-60}
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOMMERLY_FUZZ=ON \
  -DCMAKE_CXX_COMPILER_LAUNCHER= >/dev/null
targets=$(cd "$root/fuzz" && ls *.cpp | sed 's/^/fuzz_/; s/\.cpp$//')
# Only the fuzz targets: the rest of the tree is built and tested by the normal and sanitizer builds.
cmake --build "$build" --parallel "$(nproc)" --target $targets

seeds="$build/fuzz-seeds"
rm -rf "$seeds" && mkdir -p "$seeds"
# Seeds per target: fuzz/seeds/<target>/ plus, where a target reads a packaged file, that file.
for target in "$build"/fuzz/fuzz_*; do
  name=$(basename "$target"); name=${name#fuzz_}
  mkdir -p "$seeds/$name"
  [ -d "$root/fuzz/seeds/$name" ] && cp "$root/fuzz/seeds/$name"/* "$seeds/$name/" 2>/dev/null || true
done
[ -f "$root/assets/elements.json" ] && cp "$root/assets/elements.json" "$seeds/element_list/"

status=0
for target in "$build"/fuzz/fuzz_*; do
  name=$(basename "$target"); name=${name#fuzz_}
  echo "fuzz: $name for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=1 "$target" -max_total_time="$seconds" -max_len=4194304 -rss_limit_mb=4096 \
        -print_final_stats=1 "$seeds/$name" > "$build/$name.log" 2>&1; then
    echo "fuzz: $name FAILED"; tail -n 60 "$build/$name.log"; status=1
  else
    grep -E '^(stat::number_of_executed_units|Done )' "$build/$name.log" | tr '\n' ' '; echo
  fi
done
exit $status
