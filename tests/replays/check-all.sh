#!/usr/bin/env bash
# Every golden replay through a build of saltburst-sim gives the very digests the native runner
# recorded, frame for frame.
#   check-all.sh SIM NAME      SIM: the runner (a wrapper for a build that runs elsewhere); NAME: its name
set -uo pipefail
cd "$(dirname "$0")/../.."
sim=$1 name=$2
passed=0 failed=0
for script in tests/replays/*.txt; do
  if bash tests/replays/check.sh "$sim" "$script" "${script%.txt}.digest" "$PWD/data"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "$name replays: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
