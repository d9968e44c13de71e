#!/usr/bin/env bash
# The game as a player gets it: builds the .deb, checks it with lintian, desktop-file-validate and
# appstreamcli, unpacks it into a scratch root and plays the unpacked game in a virtual display,
# started from an empty folder with a scratch home: the splash skipped, a game of "Dizzyburst!" played
# until it scores, the program quit through the pause menu. Its window must carry the class the desktop
# entry names and the application icon; then the best score and the game's recording must be in the
# player's XDG folder, nothing in the working folder or the unpacked tree, and sound must have played.
#
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/saltburst-package-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

# --- the package
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/pkg" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/pkg/saltburst_*.deb)
echo "built $(basename "$deb")"
dpkg-deb -f "$deb" Package Section Depends

# lintian's errors fail the test; what it warns of is printed for the reader.
lintian --fail-on error "$deb" 2>&1 || fail "lintian reports errors"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
id=com.brinelark.Saltburst
for f in usr/games/saltburst usr/share/games/saltburst/sb_intro.ogg usr/share/games/saltburst/sb_play.ogg \
  usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
  usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/64x64/apps/$id.png \
  usr/share/icons/hicolor/128x128/apps/$id.png usr/share/icons/hicolor/256x256/apps/$id.png \
  usr/share/icons/hicolor/512x512/apps/$id.png usr/share/icons/hicolor/scalable/apps/$id.svg \
  usr/share/man/man6/saltburst.6.gz usr/share/doc/saltburst/copyright usr/share/doc/saltburst/changelog.gz; do
  [ -s "$root/$f" ] || fail "the package lacks $f"
done
[ "$(ls "$root"/usr/share/games/saltburst/*.ogg | wc -l)" -eq 9 ] || fail "the package does not hold the nine sounds"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
# One id everywhere: the desktop file names its icon by it, the metainfo launches the desktop file.
grep -qx "Icon=$id" "$root/usr/share/applications/$id.desktop" || fail "the desktop entry's icon is not $id"
grep -qx "StartupWMClass=$id" "$root/usr/share/applications/$id.desktop" || fail "the desktop entry names no window class $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not launch $id.desktop"
# The screenshots it shows are the repository's own pictures.
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
for shot in $(grep -o '<image>[^<]*</image>' "$root/usr/share/metainfo/$id.metainfo.xml" | sed 's|.*/v[0-9.]*/||; s|</image>||'); do
  [ -f "$source_dir/$shot" ] || fail "the metainfo shows $shot, which is not in the repository"
done

# --- a game in a virtual display
mkdir -p "$scratch/cwd" "$scratch/home"
(cd "$root" && find . | sort) >"$scratch/tree.before"

cat >"$scratch/play.sh" <<'EOF'
#!/usr/bin/env bash
# Runs in the virtual display: starts the game and plays it with the pointer.
set -u
cd "$SCRATCH/cwd"
HOME="$SCRATCH/home" XDG_DATA_HOME="$SCRATCH/xdg" SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$SCRATCH/audio.raw" \
  "$SCRATCH/root/usr/games/saltburst" >"$SCRATCH/game.out" 2>&1 &
game=$!
# The picture is 1280 x 960 on the 1280 x 1024 screen, 32 rows down: picture (x, y) is (2x, 32 + 2y).
at() { echo "mousemove $((2 * $1)) $((32 + 2 * $2))"; }
# A part of the screen, picture x, y, width, height, as a PNG file.
shot() { import -window root -crop "$((2 * $3))x$((2 * $4))+$((2 * $1))+$((32 + 2 * $2))" "$5"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
# Clicks at picture (x, y) until the region (rx, ry, rw, rh) changes: a click the game took in while
# it was still loading or waiting would be flushed.
click_until_changed() {
  xdotool $(at "$1" "$2") sleep 0.3
  shot "$3" "$4" "$5" "$6" "$SCRATCH/before.png"
  for try in 1 2 3 4 5 6 7 8 9 10; do
    xdotool $(at "$1" "$2") click 1 sleep 1
    shot "$3" "$4" "$5" "$6" "$SCRATCH/after.png"
    same "$SCRATCH/before.png" "$SCRATCH/after.png" || return 0
  done
  echo "the click at $1, $2 changed nothing" >&2
  return 1
}
window=$(xdotool search --sync --onlyvisible --name '^Saltburst$' | head -n 1)
# How a dock knows the window: its class and its icon.
xprop -id "$window" -f _NET_WM_ICON 32c '=$0,$1' WM_CLASS _NET_WM_ICON >"$SCRATCH/window.props"
# True once the title menu's beach background shows: the dusk sky's violet at picture (10, 100), where
# the splash (and the screen before the first frame) is black.
sky_shows() {
  local rgb
  rgb=$(import -window root -crop 1x1+20+232 -depth 8 txt:- | sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p')
  set -- $rgb
  [ $# -eq 3 ] && [ "$1" -ge 50 ] && [ "$1" -le 120 ] && [ "$2" -ge 20 ] && [ "$2" -le 80 ] && [ "$3" -ge 80 ] && [ "$3" -le 160 ]
}
# Clicks on no menu row skip the splash; the menu follows its 500 ms wait. Each click moves the pointer
# first, since the game puts it on the menu's first row.
for try in $(seq 1 120); do
  sky_shows && break
  xdotool $(at 0 0) click 1 sleep 0.5
done
sleep 0.5
click_until_changed 320 312 160 300 320 25 || exit 1   # "Mini Game:" row: Saltburst! -> Dizzyburst!
click_until_changed 320 262 110 75 420 90 || exit 1    # "Start New Game": the title logo goes
# Sweep the play area, the cursor's picture kept above the goal line, until the goal count at the
# bottom right changes: the cursor popped the target bubble it passed over.
sweep=()
for y in $(seq 130 30 370); do
  for x in $(seq 100 30 540); do sweep+=($(at $x $y) sleep 0.02); done
done
shot 540 450 100 30 "$SCRATCH/goal-before.png"
for pass in $(seq 1 15); do
  xdotool "${sweep[@]}"
  shot 540 450 100 30 "$SCRATCH/goal-after.png"
  same "$SCRATCH/goal-before.png" "$SCRATCH/goal-after.png" || break
done
xdotool key space sleep 0.5                         # pause (does nothing if the game is over)
# "Quit Saltburst!" in the pause menu; on the game-over screen a click leads to the title menu first.
for try in $(seq 1 20); do
  kill -0 $game 2>/dev/null || break
  xdotool $(at 320 387) click 1 sleep 0.5
done
wait $game
echo "exit status $?" >>"$SCRATCH/game.out"
EOF
chmod +x "$scratch/play.sh"
SCRATCH="$scratch" timeout 150 xvfb-run -a -s "-screen 0 1280x1024x24 -br" "$scratch/play.sh" ||
  { cat "$scratch/game.out" 2>/dev/null; fail "the game did not run to its end"; }
cat "$scratch/game.out"
grep -q "exit status 0" "$scratch/game.out" || fail "the game did not end normally"

# --- how the desktop saw its window: the class the desktop entry names, and the application icon
cat "$scratch/window.props"
grep -q "^WM_CLASS.*\"$id\"\$" "$scratch/window.props" || fail "the window's class is not $id"
grep -q "^_NET_WM_ICON.*=128,128\$" "$scratch/window.props" || fail "the window carries no 128 x 128 icon"

# --- what it left behind
scores="$scratch/xdg/saltburst/hiscore.dat"
[ -f "$scores" ] || fail "no best-score file under the XDG data home"
[ "$(stat -c %s "$scores")" -eq 12 ] || fail "the best-score file is not 12 bytes"
dizzy=$(od -An -t d4 -j 4 -N 4 "$scores" | tr -d ' ')
echo "best scores: $(od -An -t d4 "$scores" | xargs)"
[ "$dizzy" -gt 0 ] || fail "the game was played without a score"
recordings=$(ls "$scratch"/xdg/saltburst/replays/*-dizzyburst-*.sbr 2>/dev/null | wc -l)
[ "$recordings" -eq 1 ] || fail "not one recording of the game under the XDG data home: $recordings"
[ -z "$(ls -A "$scratch/cwd")" ] || fail "files were written in the working folder: $(ls -A "$scratch/cwd")"
[ ! -e "$scratch/home/.local" ] || fail "XDG_DATA_HOME was not followed"
(cd "$root" && find . | sort) | diff "$scratch/tree.before" - || fail "files were written in the unpacked tree"
[ -s "$scratch/audio.raw" ] || fail "no sound was played"
[ "$(tr -d '\0' <"$scratch/audio.raw" | head -c 4096 | wc -c)" -gt 0 ] || fail "the sound played was silence"
echo "package test: passed"
