# Sourced by the Windows game's checks that run in a virtual display of 1280 x 1024, where the game
# shows its 640 x 480 picture at twice its size, 32 rows down: picture (x, y) is screen (2x, 32 + 2y).
# The caller sets $scratch (a folder of its own) and defines fail.

at() { echo "mousemove $((2 * $1)) $((32 + 2 * $2))"; }
# A part of the screen, picture x, y, width, height, as a PNG file.
shot() { import -window root -crop "$((2 * $3))x$((2 * $4))+$((2 * $1))+$((32 + 2 * $2))" +repage "$5"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }

# Starts the game from $scratch/cwd (or the folder in $from) with the sound going to a file, through the
# command in $through when set; its process in $game, the seconds until its window showed in
# $window_after.
start_game() {
  # shellcheck disable=SC2086
  (cd "${from:-$scratch/cwd}" && SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$scratch/audio.raw" \
    exec ${through:-} "$wine64" "$@" >"$scratch/game.out" 2>&1) &
  game=$!
  local t0=$SECONDS
  # Asked again and again rather than with --sync: a window of an earlier run that vanishes during the
  # search fails it.
  until xdotool search --onlyvisible --name '^Saltburst$' >/dev/null 2>&1; do
    [ $((SECONDS - t0)) -lt 60 ] || fail "no window within a minute"
    sleep 0.1
  done
  window_after=$((SECONDS - t0))
}

# The game's exit status, in $status.
await_game() {
  status=0
  wait "$game" || status=$?
}

# True once the title menu's beach shows: the dusk sky's violet at picture (10, 100), where the splash
# (and the screen before the first frame) is black.
sky_shows() {
  local rgb
  rgb=$(import -window root -crop 1x1+20+232 -depth 8 txt:- | sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p')
  set -- $rgb
  [ $# -eq 3 ] && [ "$1" -ge 50 ] && [ "$1" -le 120 ] && [ "$2" -ge 20 ] && [ "$2" -le 80 ] && [ "$3" -ge 80 ] && [ "$3" -le 160 ]
}

# Clicks on no menu row until the title menu shows, which skips the splash.
to_title_menu() {
  for _ in $(seq 1 120); do
    sky_shows && return 0
    xdotool $(at 0 0) click 1 sleep 0.5
  done
  fail "the title menu never showed"
}

# Clicks at picture (x, y) until the region (rx, ry, rw, rh) changes: a click the game took in while it
# was still waiting would be flushed.
click_until_changed() {
  xdotool $(at "$1" "$2") sleep 0.3
  shot "$3" "$4" "$5" "$6" "$scratch/before.png"
  for _ in $(seq 1 10); do
    xdotool $(at "$1" "$2") click 1 sleep 1
    shot "$3" "$4" "$5" "$6" "$scratch/after.png"
    same "$scratch/before.png" "$scratch/after.png" || return 0
  done
  fail "the click at $1, $2 changed nothing"
}

# Runs the calling script again in a virtual display of its own, with Wine's server started there.
in_display() {
  wine_settle
  local status=0
  SALTBURST_IN_DISPLAY=1 timeout 600 xvfb-run -a -s "-screen 0 1280x1024x24 -br" "$@" || status=$?
  wine_settle
  return $status
}
