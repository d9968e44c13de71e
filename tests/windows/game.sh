#!/usr/bin/env bash
# The real saltburst.exe under Wine, from the unpacked zip, in a virtual display of 1280 x 1024:
# 1. the splash skipped, the title menu's picture held to the native software rasterizer's picture of
#    it, a click on "Start New Game" starting a game, the pause menu's quit row ending the process with
#    0; the best scores in the prefix's AppData\Roaming\Saltburst (written anew), sound (to SDL's disk
#    driver) that is not silence, nothing written beside the game or in the working folder;
# 2. portable (a portable.txt beside it), with a damaged best-score file and a sound file missing: it
#    plays, and Escape ends it with 0 and the scores in its own data folder, none in AppData;
# 3. the session ending under it (wineboot --end-session): the scores are written as on a close.
# Screenshots land in OUT.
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

# --- 1. the zip as it comes
# A best-score file a byte longer than the game writes: the game reads the first twelve and, writing
# twelve at the end, shows that it wrote.
printf '\341\020\0\0\0\0\0\0\0\0\0\0\001' >"$scores"
(cd "$tree" && find . | sort) >"$scratch/tree.before"
start_game "$tree/saltburst.exe"
echo "figure: the window shows $window_after s after the start under Wine"
to_title_menu
xdotool $(at 320 265) sleep 1   # where the game puts the pointer in a menu, whatever the clicks did
shot 0 0 640 480 "$out/title-menu.png"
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
[ "$(stat -c %s "$scores")" -eq 12 ] || fail "the best scores in AppData were not written anew"
[ "$(ints "$scores")" = "4321 0 0" ] || fail "AppData's best scores are $(ints "$scores")"
[ -s "$scratch/audio.raw" ] && [ "$(tr -d '\0' <"$scratch/audio.raw" | head -c 4096 | wc -c)" -gt 0 ] ||
  fail "the sound played was silence"
(cd "$tree" && find . | sort) | diff "$scratch/tree.before" - || fail "files were written beside the game"
[ -z "$(ls -A "$scratch/cwd")" ] || fail "files were written in the working folder: $(ls -A "$scratch/cwd")"

# The same title menu drawn by the native runner, from the same best scores and pointer.
mkdir -p "$scratch/native/data"
ln -s "$tree"/data/*.ogg "$scratch/native/data/"
printf '\341\020\0\0\0\0\0\0\0\0\0\0' >"$scratch/native/data/hiscore.dat"
printf '5 click 1\n60 move 320 265\n' >"$scratch/native/script.txt"
"$native_sim" --script "$scratch/native/script.txt" --workdir "$scratch/native" --frames 90 --quiet \
  --shot "90:$scratch/title-menu-native.png" >/dev/null
# The window shows the picture at twice its size, filtered bilinearly; so is the native one here. As the
# GL renderer is held to the software one: at most 0.3 % of the pixels off by more than 3 of 255.
convert "$scratch/title-menu-native.png" -filter Triangle -resize 200% "$out/title-menu-native.png"
off=$(compare -metric AE -fuzz 1.2% "$out/title-menu-native.png" "$out/title-menu.png" null: 2>&1 || true)
limit=$((1280 * 960 * 3 / 1000))
[[ "$off" =~ ^[0-9]+$ ]] && [ "$off" -le "$limit" ] ||
  fail "the title menu differs from the native picture ($off pixels off, $limit allowed)"
echo "ok: the title menu matches the native picture ($off pixels off, $limit allowed)"
echo "ok: a game started and the quit row ended it with 0; best scores in AppData; sound played"

# --- 2. portable, with a damaged best-score file and a sound file missing
portable=$scratch/portable
cp -r "$tree" "$portable"
touch "$portable/portable.txt"
rm "$portable/data/bubblepop.ogg"
printf 'junk!' >"$portable/data/hiscore.dat"
cp "$scores" "$scratch/appdata-scores.before"
start_game "$portable/saltburst.exe"
to_title_menu
xdotool key Escape
await_game
[ "$status" = 0 ] || fail "the portable game ended with $status"
[ "$(stat -c %s "$portable/data/hiscore.dat")" -eq 12 ] && [ "$(ints "$portable/data/hiscore.dat")" = "0 0 0" ] ||
  fail "the portable game did not keep fresh best scores in its data folder"
cmp -s "$scores" "$scratch/appdata-scores.before" || fail "the portable game wrote into AppData"
echo "ok: portable, with a damaged best-score file and a sound missing: scores beside the game"

# --- 3. the session ends while the game runs
rm "$scores"
start_game "$tree/saltburst.exe"
to_title_menu
wine_run wineboot --end-session >/dev/null 2>&1 || true
await_game
[ "$status" = 0 ] || fail "the game ended with $status when the session ended"
[ -f "$scores" ] && [ "$(ints "$scores")" = "0 0 0" ] || fail "no best scores were written when the session ended"
echo "ok: the session's end ends the game in its orderly way"
