#!/usr/bin/env bash
# Every golden replay run through the WebAssembly runner under Node gives the very digests the native
# runner recorded, frame for frame.
#   tests/web/node-replays.sh [SIM]      SIM: the Node wrapper (default build/wasm/tools/sim/saltburst-sim-node)
cd "$(dirname "$0")/../.."
exec bash tests/replays/check-all.sh "${1:-build/wasm/tools/sim/saltburst-sim-node}" node
