#!/usr/bin/env bash
# The real saltburst.exe under Wine, from the unpacked zip, in a virtual display of 1280 x 1024:
# 1. the splash skipped, the title menu's picture (drawn with GL) held to the native software
#    rasterizer's picture of it, F11 and Alt+Enter switching to a window and back, a click on "Start
#    New Game" starting a game, the pause menu's quit row ending the process with 0; the best scores in
#    the prefix's AppData\Roaming\Saltburst (written anew), sound (to SDL's disk driver) that is not
#    silence, the game's recording in AppData verified by the native runner and watched (--watch) from a
#    folder named beyond the ANSI code page, nothing written beside the game or in the working folder;
# 2. portable (a portable.txt beside it), without OpenGL (Wine's opengl32 turned off: it says so and
#    draws in software), with a damaged best-score file and a sound file missing: the same title menu,
#    and Escape ends it with 0 and the scores in its own data folder, none in AppData; then portable in
#    a folder that cannot be written (a locked stick): it plays and ends with 0, says the scores last
#    for the session, and writes nothing anywhere;
# 3. its window closed, and the session ending under it mid-game (wineboot --end-session): it ends with
#    0 and writes the scores, as on Escape, and keeps the game in progress, verified natively.
# The pictures are compared at the drawing scale 1 (SALTBURST_SCALE), the native runner's; a scale the
# window would give draws glyphs and pictures at that size instead. Screenshots land in OUT.
#   game.sh TREE NATIVE_SIM OUT      TREE: the unpacked zip; the prefix is $WINEPREFIX, made
set -euo pipefail
tree=$1 native_sim=$2 out=$3
. "$(dirname "$0")/wine.sh"
fail() { echo "windows game: FAILED: $*" >&2; exit 1; }

. "$(dirname "$0")/display.sh"
[ -n "${SALTBURST_IN_DISPLAY:-}" ] || { in_display "$0" "$@"; exit; }

scratch=$out/scratch
rm -rf "$scratch"
mkdir -p "$scratch/cwd"
appdata=$(wine_folder APPDATA)/Saltburst
mkdir -p "$appdata"
scores=$appdata/hiscore.dat
ints() { od -An -t d4 -N 12 "$1" | xargs; }

# The title menu as the native runner draws it, from best scores of BEST (for mini game 0; none when
# empty) and the pointer where a menu puts it, at twice its size and filtered bilinearly, as the window
# shows it: OUT.
native_title_menu() {
  local work=$scratch/native-$(basename "$2" .png)
  mkdir -p "$work/data"
  ln -sf "$tree"/data/*.ogg "$work/data/"
  [ -z "$1" ] || printf "$1"'\0\0\0\0\0\0\0\0' >"$work/data/hiscore.dat"
  printf '5 click 1\n60 move 320 265\n' >"$work/script.txt"
  "$native_sim" --script "$work/script.txt" --workdir "$work" --frames 90 --quiet \
    --shot "90:$work/title-menu.png" >/dev/null
  convert "$work/title-menu.png" -filter Triangle -resize 200% "$2"
}
# The title menu on the screen now against the native picture, as the GL renderer is held to the
# software one: at most 0.3 % of the pixels off by more than 3 of 255.
title_menu_matches() {  # NATIVE SHOT WHAT
  xdotool $(at 320 265) sleep 1  # where the game puts the pointer in a menu, whatever the clicks did
  shot 0 0 640 480 "$2"
  local off limit=$((1280 * 960 * 3 / 1000))
  off=$(compare -metric AE -fuzz 1.2% "$1" "$2" null: 2>&1 || true)
  [[ "$off" =~ ^[0-9]+$ ]] && [ "$off" -le "$limit" ] ||
    fail "$3: the title menu differs from the native picture ($off pixels off, $limit allowed)"
  echo "ok: $3: the title menu matches the native picture ($off pixels off, $limit allowed)"
}
window_size() { xdotool search --onlyvisible --name '^Saltburst$' getwindowgeometry | sed -n 's/.*Geometry: //p'; }

# --- 1. the zip as it comes
# A best-score file a byte longer than the game writes: the game reads the first twelve and, writing
# twelve at the end, shows that it wrote.
best='\341\020\0\0'  # 4321
printf "$best"'\0\0\0\0\0\0\0\0\001' >"$scores"
native_title_menu "$best" "$out/title-menu-native.png"
(cd "$tree" && find . | sort) >"$scratch/tree.before"
SALTBURST_RENDERER=gl SALTBURST_SCALE=1 start_game "$tree/saltburst.exe"
echo "figure: the window shows $window_after s after the start under Wine"
to_title_menu
title_menu_matches "$out/title-menu-native.png" "$out/title-menu.png" "GL"
# F11 and Alt+Enter: a window of twice the picture's size, and full screen again.
xdotool key F11 sleep 1
[ "$(window_size)" = 1280x960 ] || fail "F11 made a window of $(window_size)"
xdotool key alt+Return sleep 1
[ "$(window_size)" = 1280x1024 ] || fail "Alt+Enter made a full screen of $(window_size)"
echo "ok: F11 and Alt+Enter switch to a window and back"
click_until_changed 320 262 110 75 420 90   # "Start New Game": the title logo goes
sleep 1
import -window root "$out/play-screen.png"
xdotool key space sleep 0.5                 # the pause menu
for _ in $(seq 1 20); do                    # its "Quit Saltburst!" row
  kill -0 "$game" 2>/dev/null || break
  xdotool $(at 320 387) click 1 sleep 0.5
done
await_game
cat "$scratch/game.out"
[ "$status" = 0 ] || fail "the game ended with $status"
! grep -q "no OpenGL" "$scratch/game.out" || fail "the game drew in software, not with GL"
[ "$(stat -c %s "$scores")" -eq 12 ] || fail "the best scores in AppData were not written anew"
[ "$(ints "$scores")" = "4321 0 0" ] || fail "AppData's best scores are $(ints "$scores")"
[ -s "$scratch/audio.raw" ] && [ "$(tr -d '\0' <"$scratch/audio.raw" | head -c 4096 | wc -c)" -gt 0 ] ||
  fail "the sound played was silence"
(cd "$tree" && find . | sort) | diff "$scratch/tree.before" - || fail "files were written beside the game"
[ -z "$(ls -A "$scratch/cwd")" ] || fail "files were written in the working folder: $(ls -A "$scratch/cwd")"
# The game played is recorded in AppData, and the native runner verifies the recording: one game on both.
recordings=("$appdata"/replays/*.sbr)
[ -f "${recordings[0]}" ] && [ ${#recordings[@]} -eq 1 ] || fail "not one recording in AppData's replays: ${recordings[*]}"
verdict=$("$native_sim" --verify "${recordings[0]}" 2>&1) && [[ "$verdict" == ok* ]] ||
  fail "the native runner does not verify the Windows game's recording: $verdict"
echo "ok: a game started and the quit row ended it with 0; best scores in AppData; sound played; its recording verified natively ($verdict)"
# The recording watched from a folder whose name the ANSI code page cannot hold: the game reads its
# command line in UTF-8. Escape leaves the watching.
watched="$scratch/Récits 日本"
mkdir -p "$watched"
cp "${recordings[0]}" "$watched/game.sbr"
LC_ALL=C.UTF-8 start_game "$tree/saltburst.exe" --watch "$(LC_ALL=C.UTF-8 wine_path "$watched/game.sbr")"
sleep 1
xdotool key Escape
await_game
[ "$status" = 0 ] || fail "watching the recording in $watched ended with $status: $(cat "$scratch/game.out")"
echo "ok: --watch plays a recording from a folder named beyond the ANSI code page"

# --- 2. portable, without OpenGL, with a damaged best-score file and a sound file missing
portable=$scratch/portable
cp -r "$tree" "$portable"
touch "$portable/portable.txt"
rm "$portable/data/bubblepop.ogg"
printf 'junk!' >"$portable/data/hiscore.dat"
cp "$scores" "$scratch/appdata-scores.before"
native_title_menu "" "$scratch/title-menu-native-no-best.png"
WINEDLLOVERRIDES="$WINEDLLOVERRIDES;opengl32=" SALTBURST_SCALE=1 start_game "$portable/saltburst.exe"
to_title_menu
title_menu_matches "$scratch/title-menu-native-no-best.png" "$out/title-menu-software.png" "software"
xdotool key Escape
await_game
[ "$status" = 0 ] || fail "the portable game ended with $status"
grep -q "no OpenGL" "$scratch/game.out" ||
  fail "without OpenGL the game did not say it draws in software: $(cat "$scratch/game.out")"
[ "$(stat -c %s "$portable/data/hiscore.dat")" -eq 12 ] && [ "$(ints "$portable/data/hiscore.dat")" = "0 0 0" ] ||
  fail "the portable game did not keep fresh best scores in its data folder"
cmp -s "$scores" "$scratch/appdata-scores.before" || fail "the portable game wrote into AppData"
echo "ok: portable, without OpenGL (in software), with a damaged best-score file and a sound missing: scores beside the game"

# --- 2b. portable in a read-only folder. The folder is made read-only for Unix. Run as root, Wine and its server (started anew for it) leave
# root's power to write past permissions behind, as a player's account has none.
locked=$scratch/locked
cp -r "$tree" "$locked"
touch "$locked/portable.txt"
chmod -R a-w "$locked"
trap 'chmod -R u+w "$locked"' EXIT  # writable again whatever happens, so that the next run can remove it
as_player=""
[ "$(id -u)" -ne 0 ] || as_player="setpriv --bounding-set=-dac_override,-dac_read_search"
if $as_player touch "$locked/probe" 2>/dev/null; then
  rm -f "$locked/probe"
  echo "not tried: portable in a read-only folder (this user writes into read-only folders)"
else
  (cd "$locked" && find . | sort) >"$scratch/locked.before"
  wine_settle
  through=$as_player start_game "$locked/saltburst.exe"
  to_title_menu
  xdotool key Escape
  await_game
  wine_settle
  [ "$status" = 0 ] || fail "the portable game in a read-only folder ended with $status"
  grep -q "best scores last for this session only" "$scratch/game.out" ||
    fail "the portable game in a read-only folder did not say where its scores go: $(cat "$scratch/game.out")"
  (cd "$locked" && find . | sort) | diff "$scratch/locked.before" - || fail "files were written into the read-only folder"
  cmp -s "$scores" "$scratch/appdata-scores.before" || fail "the portable game in a read-only folder wrote into AppData"
  echo "ok: portable in a read-only folder: it plays, its scores last the session, nothing is written"
fi

# --- 3. the window closed (taskkill without /f asks it to close), then the session ending
rm "$scores"
start_game "$tree/saltburst.exe"
to_title_menu
wine_run taskkill /im saltburst.exe >/dev/null 2>&1 || true
await_game
[ "$status" = 0 ] && [ -f "$scores" ] || fail "closing the window ended the game with $status, scores written: $(ls "$appdata")"
echo "ok: closing the window ends the game in its orderly way"
rm "$scores"
rm -f "$appdata"/replays/*.sbr
start_game "$tree/saltburst.exe"
to_title_menu
click_until_changed 320 262 110 75 420 90   # a game begun, and played for a few seconds
sleep 4
wine_run wineboot --end-session >/dev/null 2>&1 || true
await_game
[ "$status" = 0 ] || fail "the game ended with $status when the session ended"
[ -f "$scores" ] && [ "$(ints "$scores")" = "0 0 0" ] || fail "no best scores were written when the session ended"
recordings=("$appdata"/replays/*.sbr)
[ -f "${recordings[0]}" ] && [ ${#recordings[@]} -eq 1 ] ||
  fail "the game in progress when the session ended was not kept: ${recordings[*]}"
verdict=$("$native_sim" --verify "${recordings[0]}" 2>&1) && [[ "$verdict" == ok* ]] ||
  fail "the native runner does not verify the game kept when the session ended: $verdict"
echo "ok: the session's end ends the game in its orderly way and keeps the game in progress ($verdict)"
