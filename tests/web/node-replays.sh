#!/usr/bin/env bash
# Every golden replay run through the WebAssembly runner under Node gives the very digests the native
# runner recorded, frame for frame; and recordings cross between the two: each golden game recorded by
# the native runner, and one recorded under Node, verify with the same line in both, as does the
# recording of the real game that the end-to-end test leaves (when it has run).
#   tests/web/node-replays.sh [SIM [NATIVE_SIM]]   SIM: the Node wrapper (default
#                                                 build/wasm/tools/sim/saltburst-sim-node), NATIVE_SIM:
#                                                 default build/release/tools/sim/saltburst-sim
set -uo pipefail
cd "$(dirname "$0")/../.."
sim=${1:-build/wasm/tools/sim/saltburst-sim-node}
native=${2:-build/release/tools/sim/saltburst-sim}
failed=0
bash tests/replays/check-all.sh "$sim" node || failed=1

if [ -x "$native" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/data"
  ln -s "$PWD"/data/*.ogg "$work/data/"
  crossed=0
  # Verifies FILE with both runners: the same line, and "ok".
  both() {
    local a b
    a=$("$native" --verify "$1" 2>&1)
    b=$("$sim" --verify "$1" 2>&1)
    if [ "$a" = "$b" ] && [[ "$a" == ok* ]]; then
      crossed=$((crossed + 1))
    else
      echo "recording $2: native \"$a\", node \"$b\""
      failed=$((failed + 1))
    fi
  }
  for script in tests/replays/*.txt; do
    name=$(basename "$script" .txt)
    seed=$(grep -o -m1 'seed [0-9]*' "$script" | awk '{print $2}')
    runners=(native)
    [ "$name" = dizzyburst ] && runners+=(node)  # a whole game under Node: one is enough, and slow
    for runner in "${runners[@]}"; do
      run=$native
      [ $runner = node ] && run=$sim
      mkdir -p "$work/$runner-$name"
      rm -f "$work/data/hiscore.dat"
      "$run" --seed "${seed:-1}" --script "$PWD/$script" --workdir "$work" --quiet \
        --record "$work/$runner-$name" >/dev/null || { echo "recording $name under $runner failed"; failed=$((failed + 1)); }
      for f in "$work/$runner-$name"/*.sbr; do both "$f" "of $name made by the $runner runner"; done
    done
  done
  e2e=build/release/tests/e2e/640x480/replay.sbr
  if [ -f "$e2e" ]; then
    both "$PWD/$e2e" "of the real game ($e2e)"
  else
    echo "node replays: no recording of the real game to cross ($e2e: the end-to-end test has not run)"
  fi
  echo "node replays: $crossed recordings verified alike by both runners"
fi
[ "$failed" -eq 0 ]
