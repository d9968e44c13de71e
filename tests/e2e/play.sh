#!/usr/bin/env bash
# Plays the real saltburst executable as a player would, in a virtual display of the given size, and
# checks what a player would see, hear and keep. Run by tests/e2e/run.sh inside xvfb-run.
#   play.sh GAME DATA OUT WIDTH HEIGHT walk          menus, a game of "Dizzyburst!", pause, quit
#   play.sh GAME DATA OUT WIDTH HEIGHT signal SCREEN SIG
#       SIG (TERM, INT or HUP) on SCREEN (splash, menu, play, pause, over): an orderly end as on a close
#   play.sh GAME DATA OUT WIDTH HEIGHT silent        no audio device: the game runs silent
#   play.sh GAME DATA OUT WIDTH HEIGHT nodisplay     no display: one clear line and a failure exit
#   play.sh GAME DATA OUT WIDTH HEIGHT replay SIM    a game to its game over, recorded: the recording
#       verifies (SIM --verify) and, watched (--watch), ends on the game-over screen the game showed, with
#       the same score
set -euo pipefail
game=$(realpath "$1") data=$(realpath "$2") out=$(realpath -m "$3") width=$4 height=$5 mode=$6
screen_name=${7:-} sig=${8:-}
sim=""
[ "$mode" = replay ] && sim=$(realpath "$7")
mkdir -p "$out"
work=$(mktemp -d /tmp/saltburst-e2e-XXXXXX)
trap 'kill -9 "${pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/data"
ln -s "$(realpath "$data")"/*.ogg "$work/data/"
# An old best-score file, dated long ago: a write replaces it with a new one, keeping its values. It
# holds one byte more than the game writes, so every run has a change to save (the game leaves a file
# alone that holds what it would write already) and must leave it at twelve bytes.
printf '\x07\x00\x00\x00\x08\x00\x00\x00\x09\x00\x00\x00\x00' >"$work/data/hiscore.dat"
touch -d '2001-01-01' "$work/data/hiscore.dat"

fail() {
  echo "e2e ${width}x${height} $mode $screen_name $sig: $*" >&2
  exit 1
}

# Where a point of the 640 x 480 picture lies on the screen: the picture is scaled to fit, aspect
# kept, and centred.
scale_num=$((width * 480 < height * 640 ? width : height * 640 / 480))
to_screen() {  # x y -> screen x y (the centre of the picture pixel)
  local x=$1 y=$2
  local pw=$scale_num ph=$((scale_num * 480 / 640))
  local ox=$(((width - pw) / 2)) oy=$(((height - ph) / 2))
  echo $((ox + (2 * x + 1) * pw / 1280)) $((oy + (2 * y + 1) * ph / 960))
}
click_at() {  # logical x y
  read -r sx sy < <(to_screen "$1" "$2")
  xdotool mousemove "$sx" "$sy"
  xdotool click 1
}
shot() { import -window root "$out/$1.png"; }

# Counts pixels of a colour (within a small tolerance) inside a logical rectangle of the last shot.
count() {  # file colour x y w h
  read -r sx sy < <(to_screen "$3" "$4")
  read -r ex ey < <(to_screen $(($3 + $5)) $(($4 + $6)))
  convert "$1" -crop "$((ex - sx))x$((ey - sy))+$sx+$sy" +repage -fuzz 3% -fill black +opaque "$2" \
    -fill white -opaque "$2" -format '%[fx:round(mean*w*h)]' info:
}
# What the screen shows now: splash, title (menu row 1 red), pause (row 2 red), over, play or blank.
look() {
  local f="$work/look.png"
  import -window root "$f"
  local sd
  sd=$(convert "$f" -format '%[fx:standard_deviation]' info:)
  if awk "BEGIN{exit !($sd < 0.01)}"; then echo blank; return; fi
  if [ "$(count "$f" 'rgb(250,0,0)' 150 276 340 22)" -gt 100 ]; then echo title; return; fi
  if [ "$(count "$f" 'rgb(250,0,0)' 150 301 340 22)" -gt 100 ]; then echo pause; return; fi
  if [ "$(count "$f" 'rgb(250,250,20)' 100 150 440 200)" -gt 300 ]; then echo over; return; fi
  if [ "$(count "$f" 'rgb(250,250,150)' 0 0 640 60)" -gt 50 ]; then echo play; return; fi
  echo splash
}
# Waits (polling, up to a limit) until the screen shows the wanted thing.
await() {  # what limit-seconds [action to repeat while waiting]
  local want=$1 limit=$2 action=${3:-}
  local end=$((SECONDS + limit)) now=""
  while [ $SECONDS -lt $end ]; do
    now=$(look)
    [ "$now" = "$want" ] && return 0
    kill -0 "$pid" 2>/dev/null || fail "the game ended while waiting for $want"
    [ -n "$action" ] && $action
  done
  fail "waited ${limit}s for $want, the screen shows $now"
}
# Sweeps the pointer over the field so that bubbles get touched.
sweep() {
  local y x
  for y in 60 120 180 240 300 360 420; do
    for x in 40 120 200 280 360 440 520 600; do
      read -r sx sy < <(to_screen $x $y)
      xdotool mousemove "$sx" "$sy"
    done
  done
}
press_space() { xdotool key space; }

export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
[ "$mode" = silent ] && export SDL_AUDIODRIVER=no-such-device
cd "$work"
if [ "$mode" = nodisplay ]; then
  code=0
  env -u DISPLAY -u WAYLAND_DISPLAY "$game" >stdout 2>stderr || code=$?
  [ "$code" -ne 0 ] || fail "exit code 0 without a display"
  [ "$(wc -l <stderr)" -eq 1 ] && grep -q 'no display' stderr || fail "not one clear line: $(cat stderr)"
  [ ! -s stdout ] || fail "printed on standard output: $(cat stdout)"
  echo "e2e: no display: exit code $code and one line: $(cat stderr)"
  exit 0
fi
"$game" >"$work/stdout" 2>"$work/stderr" &
pid=$!
for _ in $(seq 1 300); do
  xdotool search --name '^Saltburst$' >/dev/null 2>&1 && break
  kill -0 "$pid" 2>/dev/null || fail "the game ended before its window opened: $(cat "$work/stderr")"
done

finish() {  # waits for the game to end; checks the exit code, the best scores and the sound
  local code=0 heard=${1:-heard}
  wait "$pid" || code=$?
  pid=""
  [ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/stderr")"
  [ "$(stat -c %s data/hiscore.dat)" -eq 12 ] || fail "the best-score file is not 12 bytes"
  [ "$(stat -c %Y data/hiscore.dat)" -gt "$(date -d '2001-01-02' +%s)" ] || fail "the best scores were not written"
  if [ "$heard" != silent ]; then
    [ -s sound.raw ] && ! cmp -s -n "$(stat -c %s sound.raw)" sound.raw /dev/zero || fail "no sound was played"
  fi
  if [ "$heard" = heard ]; then
    # The music stopped: the last fifth of a second the device played is silence. (On the game-over
    # screen the music is already off, but the marooned cue may still ring when the game ends.)
    local tail_bytes=$((44100 / 5 * 2 * 4))
    tail -c "$tail_bytes" sound.raw | cmp -s -n "$tail_bytes" - /dev/zero || fail "the music still played at the end"
  fi
  scores=$(od -An -td4 -w12 data/hiscore.dat)
  # The mini games not played keep the bests the old file held.
  read -r b0 b1 b2 <<<"$scores"
  [ "$b0" -eq 7 ] && [ "$b1" -ge 8 ] && [ "$b2" -eq 9 ] || fail "the best scores changed wrongly:$scores"
}

# The heads-up display of a shot of the game-over screen: the score, best and round along the top, and
# the marooned characters and the goal along the bottom (not the banner between, which moves on).
hud_of() {  # shot out
  read -r sx sy < <(to_screen 0 0)
  read -r ex ey < <(to_screen 640 34)
  read -r bx by < <(to_screen 0 340)
  read -r fx fy < <(to_screen 640 480)
  convert "$1" \( -clone 0 -crop "$((ex - sx))x$((ey - sy))+$sx+$sy" +repage \) \
    \( -clone 0 -crop "$((fx - bx))x$((fy - by))+$bx+$by" +repage \) -delete 0 -append "$2"
}

case "$mode" in
  replay)
    await title 30 press_space
    click_at 320 312  # Dizzyburst!
    click_at 320 262  # "Start New Game"
    await play 10
    await over 240 sweep
    shot replay-over
    xdotool key Escape
    code=0
    wait "$pid" || code=$?
    pid=""
    [ "$code" -eq 0 ] || fail "exit code $code: $(cat "$work/stderr")"
    recordings=(data/replays/*.sbr)
    [ "${#recordings[@]}" -eq 1 ] && [ -f "${recordings[0]}" ] || fail "not one recording: $(ls data/replays 2>&1)"
    recording=${recordings[0]}
    cp "$recording" "$out/replay.sbr"
    verdict=$("$sim" --verify "$recording") || fail "verify: $verdict"
    [[ "$verdict" =~ ^ok\ ([0-9]+)\ [0-9]+$ ]] || fail "verify says \"$verdict\""
    score=${BASH_REMATCH[1]}
    [[ "$(basename "$recording")" == *-dizzyburst-$score.sbr ]] || fail "named $(basename "$recording")"
    # The best is the highest score the game reached (penalties may have taken some of it back since).
    best=$(od -An -td4 -j4 -N4 data/hiscore.dat | tr -d ' ')
    [ "$best" -ge "$score" ] || fail "the best $best is below the game's score $score"
    cp data/hiscore.dat "$work/best-before-watching"

    # Watched in the game's window, at 8 frames a frame, it ends on the game-over screen of that score.
    "$game" --watch "$recording" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    for _ in $(seq 1 300); do xdotool search --name '^Saltburst$' >/dev/null 2>&1 && break; done
    xdotool keydown Right
    await over 120
    xdotool keyup Right
    shot replay-watched
    code=0
    wait "$pid" || code=$?
    pid=""
    [ "$code" -eq 0 ] || fail "watching: exit code $code: $(cat "$work/stderr")"
    hud_of "$out/replay-over.png" "$work/played.png"
    hud_of "$out/replay-watched.png" "$work/watched.png"
    off=$(compare -metric AE -fuzz 2% "$work/played.png" "$work/watched.png" null: 2>&1 || true)
    [ "$off" = 0 ] || fail "the watched game ends on another game-over screen than the played one ($off pixels differ)"
    cmp -s data/hiscore.dat "$work/best-before-watching" || fail "watching changed the best scores"
    [ "$(ls data/replays)" = "$(basename "$recording")" ] || fail "watching recorded: $(ls data/replays)"
    echo "e2e ${width}x${height}: Dizzyburst! to its game over (best $best); its recording: $verdict;" \
      "watched, its game-over screen shows the score, best, round, goal and marooned the game showed"
    ;;
  walk)
    await splash 30
    shot splash
    await title 30 press_space
    shot menu
    click_at 320 312  # "Mini Game: Saltburst!" becomes "Dizzyburst!"
    click_at 320 262  # "Start New Game"
    await play 10
    sweep
    shot play
    press_space
    await pause 10
    shot pause
    click_at 320 262  # "Resume This Game"
    await play 10
    press_space
    await pause 10
    click_at 320 287  # "Quit This Game"
    await title 10
    sleep 1           # the select sound of that click rings 0.55 s: let it end before the quit
    click_at 320 387  # "Quit Saltburst!"
    finish
    # How it draws is said once: on a GL that draws on the CPU (Mesa's llvmpipe here), the way and scale
    # the start-up measured to be the cheaper; without GL 3.3, that it draws in software.
    [ "$(grep -cE 'which draws on the CPU: drawing (in software|with GL) at|no OpenGL 3.3' "$work/stderr")" -eq 1 ] ||
      fail "not one line on how it draws: $(cat "$work/stderr")"
    for f in splash menu play pause; do
      sd=$(convert "$out/$f.png" -format '%[fx:standard_deviation]' info:)
      awk "BEGIN{exit !($sd > 0.01)}" || fail "the $f screenshot is blank"
    done
    echo "e2e ${width}x${height}: splash, menu, Dizzyburst! played, paused, resumed, quit; exit 0; sound played;" \
      "best scores written:$scores"
    ;;
  silent)
    await title 30 press_space
    click_at 320 262  # "Start New Game"
    await play 10
    sweep
    press_space
    await pause 10
    click_at 320 287  # "Quit This Game"
    await title 10
    click_at 320 387  # "Quit Saltburst!"
    finish silent
    grep -q 'no sound' "$work/stderr" || fail "no word that the game is silent: $(cat "$work/stderr")"
    echo "e2e ${width}x${height}: no audio device: played silent, quit; exit 0; best scores written:$scores"
    ;;
  signal)
    case "$screen_name" in
      splash) await splash 30 ;;
      menu) await title 30 press_space ;;
      play | pause | over)
        await title 30 press_space
        click_at 320 312  # Dizzyburst!: the bubbles fall twice as fast
        click_at 320 262
        await play 10
        sleep 1  # the select sound of the start click rings 0.55 s; the first wave lands only after 3 s
        [ "$screen_name" = pause ] && press_space && await pause 10
        [ "$screen_name" = over ] && await over 240
        ;;
    esac
    shot "signal-$screen_name"
    kill -s "$sig" "$pid"
    if [ "$screen_name" = over ]; then finish music-off; else finish; fi
    # A game the signal ended (or that ended before it) was recorded; none was played before the menu.
    recorded=0
    [ -d data/replays ] && recorded=$(find data/replays -name '*.sbr' | wc -l)
    case "$screen_name" in splash | menu) want=0 ;; *) want=1 ;; esac
    [ "$recorded" -eq "$want" ] || fail "$recorded recordings kept, $want expected"
    echo "e2e ${width}x${height}: SIG$sig on the $screen_name screen: exit 0, music stopped, best scores written:$scores"
    ;;
esac
