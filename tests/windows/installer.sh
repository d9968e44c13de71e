#!/usr/bin/env bash
# The installer under Wine, silently (/S): for everyone (/AllUsers: into Program Files, the shortcut in
# the common Start menu, the entry among the installed apps in HKLM) and for the player alone
# (/CurrentUser: their own programs folder, their Start menu, HKCU; no administrator's right asked).
# Each installs every file of the game as the zip holds it; the shortcut shows the game's icon; the game
# started from the shortcut plays and ends with 0; the uninstaller (/S) removes every installed file, the
# shortcut and the entry, and the player's best scores stay.
#   installer.sh SETUP TREE OUT     TREE: the game as the zip holds it; the prefix is $WINEPREFIX, made
set -euo pipefail
setup=$1 tree=$2 out=$3
. "$(dirname "$0")/wine.sh"
. "$(dirname "$0")/display.sh"
fail() { echo "windows installer: FAILED: $*" >&2; exit 1; }
[ -n "${SALTBURST_IN_DISPLAY:-}" ] || { in_display "$0" "$@"; exit; }

scratch=$out/installer
rm -rf "$scratch"
mkdir -p "$scratch/cwd"
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Saltburst'
# reg_value HIVE NAME: a value of the uninstall entry, empty when there is none.
reg_value() {
  wine_run reg query "$1\\$key" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
scores=$(wine_folder APPDATA)/Saltburst/hiscore.dat

for mode in AllUsers CurrentUser; do
  if [ $mode = AllUsers ]; then
    hive=HKLM other=HKCU menu=$(wine_folder ProgramData)
  else
    hive=HKCU other=HKLM menu=$(wine_folder APPDATA)
  fi
  shortcut="$menu/Microsoft/Windows/Start Menu/Programs/Saltburst.lnk"
  wine_run "$setup" /S /$mode || fail "$mode: the installer ended with $?"
  place=$(reg_value $hive InstallLocation)
  [ -n "$place" ] || fail "$mode: no entry among the installed apps in $hive"
  [ -z "$(reg_value $other InstallLocation)" ] || fail "$mode: an entry in $other too"
  [ "$(reg_value $hive DisplayName)" = Saltburst ] || fail "$mode: the entry's name is '$(reg_value $hive DisplayName)'"
  uninstall=$(reg_value $hive QuietUninstallString)
  dir=$(wine_run winepath -u "$place" | tr -d '\r')
  dir=${dir%/}
  echo "$mode: installed into $place"
  # Every file of the game, the same bytes, and the uninstaller; nothing else.
  diff -r -x uninstall.exe "$tree" "$dir" || fail "$mode: the installed files differ from the game's"
  [ -f "$dir/uninstall.exe" ] || fail "$mode: no uninstaller"
  [ -f "$shortcut" ] || fail "$mode: no shortcut in the Start menu"

  if [ $mode = AllUsers ]; then
    # The game as the Start menu starts it: the shortcut's target, run in the shortcut's folder (a
    # shortcut holds both in plain text).
    target=$(strings "$shortcut" | grep -m1 -E '^[A-Za-z]:\\.*\.exe$')
    folder=$(strings -e l "$shortcut" | grep -E '^[A-Za-z]:\\' | grep -m1 -v '\.exe$')
    [ "$target" = "$place\saltburst.exe" ] || fail "the shortcut starts '$target'"
    [ "$folder" = "$place" ] || fail "the shortcut starts the game in '$folder'"
    # Its icon is the executable's own: the only other wide string that names a file.
    strings -e l "$shortcut" | grep -qF "$place\saltburst.exe" || fail "the shortcut shows no icon of the game"
    rm -f "$scores"
    from=$dir start_game "$target"
    to_title_menu
    xdotool key Escape
    await_game
    [ "$status" = 0 ] || fail "the game started from the shortcut ended with $status"
    [ -f "$scores" ] || fail "the game started from the shortcut wrote no best scores"
    echo "$mode: the game started from the shortcut and ended with 0"
  fi

  cp "$scores" "$scratch/scores.before"
  # The uninstaller runs a copy of itself and returns at once: Wine's server ends when it is done.
  uninstaller=${uninstall#\"}
  uninstaller=${uninstaller%%\"*}
  # shellcheck disable=SC2086
  wine_run "$uninstaller" ${uninstall##*\"} || fail "$mode: the uninstaller ended with $?"
  wine_settle
  [ ! -e "$dir" ] || fail "$mode: left behind: $(cd "$dir" && find . -mindepth 1 | head -n 5 | xargs)"
  [ ! -e "$shortcut" ] || fail "$mode: the shortcut is left"
  [ -z "$(reg_value $hive InstallLocation)" ] || fail "$mode: the entry among the installed apps is left"
  cmp -s "$scores" "$scratch/scores.before" || fail "$mode: the player's best scores did not stay"
  echo "$mode: uninstalled every file; the best scores stay"
done
