#!/usr/bin/env bash
# Every golden replay run through the WebAssembly runner under Node gives the very digests the native
# runner recorded, frame for frame.
#   tests/web/node-replays.sh [SIM]      SIM: the Node wrapper (default build/wasm/tools/sim/saltburst-sim-node)
set -uo pipefail
cd "$(dirname "$0")/../.."
sim=${1:-build/wasm/tools/sim/saltburst-sim-node}
passed=0 failed=0
for script in tests/replays/*.txt; do
  if bash tests/replays/check.sh "$sim" "$script" "${script%.txt}.digest" "$PWD/data"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "node replays: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
