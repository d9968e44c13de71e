#!/usr/bin/env bash
# saltburst-sim's recordings from the outside: a recorded game verifies with its score and length, an
# edited one goes out of step at the first check after the edit, a runner whose game has one rule
# changed never says ok, and every bad file is refused with its reason and exit code 2.
#   replay_command_line.sh SIM DATA_DIR SIM_WITH_ANOTHER_RULE
set -uo pipefail
sim=$1 data=$2 other_rules=$3
here=$(dirname "$(realpath "$0")")
tool="python3 $here/replay_tool.py"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/rec" "$work/small"
ln -s "$data"/*.ogg "$work/data/"
fail() { echo "FAILED: $*"; exit 1; }

# A whole game of "Dizzyburst!" to its game over, then back to the menu and quit.
script=$here/replays/dizzyburst.txt
seed=$(grep -o -m1 'seed [0-9]*' "$script" | awk '{print $2}')
"$sim" --seed "$seed" --script "$script" --workdir "$work" --quiet --record "$work/rec" > "$work/run" ||
  fail "recording run"
[ "$(ls "$work/rec")" = game-1.sbr ] || fail "one game, one recording: $(ls "$work/rec")"
replay=$work/rec/game-1.sbr
score=$($tool field "$replay" score)
"$sim" --verify "$replay" > "$work/out" 2> "$work/err"; code=$?
[ "$code" -eq 0 ] || fail "verify: exit $code: $(cat "$work/out" "$work/err")"
grep -qx "ok $score [0-9]*" "$work/out" || fail "verify says $(cat "$work/out"), the replay's score is $score"
[ ! -s "$work/err" ] || fail "verify wrote to standard error: $(cat "$work/err")"
# The score the game ended with, as the run's last state shows it (the game was over before the quit).
grep -q "\"score\":$score," "$work/run" || fail "the run's last state has another score than $score"

# One click's move a pixel to the right: out of step at the first check after it.
check=$($tool edit "$replay" "$work/moved.sbr" move-a-pixel) || fail "no move to edit"
"$sim" --verify "$work/moved.sbr" > "$work/out"; code=$?
[ "$code" -eq 1 ] && grep -qx "out of step at frame $check" "$work/out" ||
  fail "a moved click: exit $code, $(cat "$work/out"), expected out of step at frame $check"

# The same recording, verified by a game whose pop pays another score.
"$other_rules" --verify "$replay" > "$work/out" 2>&1; code=$?
[ "$code" -ne 0 ] && ! grep -q '^ok' "$work/out" || fail "another rule: exit $code, $(cat "$work/out")"
other=$(cat "$work/out")

# Bad files: each refused on standard error with its reason, exit code 2, nothing on standard output.
refused() {  # FILE REASON
  "$sim" --verify "$1" > "$work/out" 2> "$work/err"; local code=$?
  [ "$code" -eq 2 ] || fail "$2: exit code $code ($(cat "$work/out" "$work/err"))"
  grep -qF "refused: $2" "$work/err" || fail "expected \"$2\", got: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$2: printed $(cat "$work/out")"
}
: > "$work/empty.sbr"
refused "$work/empty.sbr" "empty file"
refused "$work/no-such-file.sbr" "cannot be read"
refused "$work" "cannot be read: not a file"
refused /dev/zero "cannot be read: not a file"
truncate -s 200M "$work/huge.sbr"  # sparse: nothing is written, and the reader must not read it all
refused "$work/huge.sbr" "too large to be a replay (209715200 bytes)"
printf '10 key 27\n' > "$work/text.sbr"
refused "$work/text.sbr" "not a Saltburst replay"
$tool edit "$replay" "$work/format.sbr" format 2
refused "$work/format.sbr" "replay format 2; this build reads format 1"
version=$($tool field "$replay" version)
$tool edit "$replay" "$work/version.sbr" version 0.9
refused "$work/version.sbr" "made by Saltburst 0.9; this is Saltburst $version"
$tool edit "$replay" "$work/crc.sbr" crc
refused "$work/crc.sbr" "damaged: the checksum does not match"
$tool edit "$replay" "$work/backwards.sbr" backwards
refused "$work/backwards.sbr" "damaged: an event for frame 5 comes after one for frame 9"
# Cut short: a small game of a few frames, started and ended by Escape, cut at every length.
printf '0 key 27\n2 move 320 262\n3 click 1\n8 move 300 200\n12 key 27\n' > "$work/short"
"$sim" --script "$work/short" --workdir "$work" --quiet --record "$work/small" > /dev/null || fail "small run"
small=$work/small/game-1.sbr
"$sim" --verify "$small" | grep -q '^ok ' || fail "the small game does not verify"
size=$(stat -c %s "$small")
cuts=0
for ((n = 1; n < size; n++)); do
  head -c "$n" "$small" > "$work/cut.sbr"
  refused "$work/cut.sbr" "truncated: "
  cuts=$((cuts + 1))
done
"$sim" --verify "$small" --quiet > /dev/null 2>&1 && fail "--verify with another option"
echo "replays from the command line: a game of score $score verified, an edit found at frame $check," \
  "another rule: $other; bad files refused (cut at $cuts lengths of $size bytes)"
