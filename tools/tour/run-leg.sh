#!/usr/bin/env bash
# Runs one leg of the tour: the program headless on an empty data folder, with the options of the script's
# "# start:" line, writing the leg's pictures to PICTURES. Fails when the program does (exit code 3: a
# command of the script failed, or the run ended before the script did), and when the log never shows the
# text of one of the script's "# log:" lines (what only the log can tell, such as the move to the
# background).
#   run-leg.sh PROGRAM SCRIPT PICTURES DATA
set -uo pipefail
if [ $# -ne 4 ]; then
  echo "usage: run-leg.sh PROGRAM SCRIPT PICTURES DATA" >&2
  exit 2
fi
program=$1 script=$2 pictures=$3 data=$4

# The start line is plain words (no quoting): split on white space, never evaluated.
read -r -a start <<<"$(sed -n 's/^# start://p' "$script" | head -n 1)"

# No data of an earlier run, and no picture of one that could pass for a picture of this run.
rm -rf -- "$data" "$pictures"
out=$(mktemp)
trap 'rm -f -- "$out"' EXIT

"$program" --headless --data-dir "$data" --screenshot-dir "$pictures" "${start[@]}" --script "$script" 2>&1 |
  tee "$out"
code=${PIPESTATUS[0]}
if [ "$code" -ne 0 ]; then
  echo "tour: $(basename "$script") ended with exit code $code"
  exit 1
fi
status=0
while IFS= read -r want; do
  if ! grep -qF -- "$want" "$out"; then
    echo "tour: $(basename "$script"): the log never said \"$want\""
    status=1
  fi
done < <(sed -n 's/^# log: //p' "$script")
exit "$status"
