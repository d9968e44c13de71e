#!/usr/bin/env bash
# The real game, end to end, in virtual displays: the walk through the menus and a game at 640 x 480
# and at 1280 x 1024 (where a pointer mapped wrongly by the scaling misses its rows), then each end
# signal on each screen, a run with no audio device, and a game recorded, verified by SIM and watched,
# at 640 x 480; and a start with no display at all. Screenshots land in OUT.
#   run.sh GAME DATA OUT SIM
set -euo pipefail
game=$1 data=$2 out=$3 sim=$4
here=$(dirname "$(realpath "$0")")
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done

# A display of its own: Xvfb picks a free number and says which.
xvfb_pid=""
open_display() {  # width height
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" && wait "$xvfb_pid" 2>/dev/null || true
  local fifo
  fifo=$(mktemp -u /tmp/saltburst-xvfb-XXXXXX)
  mkfifo "$fifo"
  # -noreset: the server stays up between the runs, never refusing a game while it resets.
  Xvfb -displayfd 3 -screen 0 "${1}x${2}x24" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
  xvfb_pid=$!
  read -r number <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$number"
}
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT

"$here/play.sh" "$game" "$data" "$out" 0 0 nodisplay
open_display 1280 1024
"$here/play.sh" "$game" "$data" "$out/1280x1024" 1280 1024 walk
open_display 640 480
"$here/play.sh" "$game" "$data" "$out/640x480" 640 480 walk
"$here/play.sh" "$game" "$data" "$out/640x480" 640 480 silent
"$here/play.sh" "$game" "$data" "$out/640x480" 640 480 replay "$sim"
for case in splash:TERM menu:INT play:HUP pause:TERM over:INT; do
  "$here/play.sh" "$game" "$data" "$out/640x480" 640 480 signal "${case%:*}" "${case#*:}"
done
