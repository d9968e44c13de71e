# Sourced by the Windows build's scripts and checks: Wine's 64-bit loader (Debian keeps it in Wine's
# own folder, off the PATH), quiet, in a prefix of our own and never the user's. Wine neither offers
# to install its .NET and browser engines nor writes menu entries for the shortcuts programs make.
wine64=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# wine_prefix FOLDER: uses the prefix there, made first when it is not (some seconds, about 700 MB).
wine_prefix() {
  export WINEPREFIX=$1
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine64" wineboot -i >/dev/null 2>&1
  fi
  wine_settle
}

# Waits until the prefix's server has ended: one left from a run without a display keeps the next
# run from opening windows.
wine_settle() { "$wineserver" -w; }

# wine_run PROGRAM ARGS...: runs a Windows program; its exit status is the program's.
wine_run() { "$wine64" "$@"; }

# wine_path UNIX_PATH: the Windows path Wine gives it.
wine_path() { "$wine64" winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# wine_folder NAME: the Unix path of a folder that Windows names in its environment (APPDATA, ...).
wine_folder() { "$wine64" winepath -u "$("$wine64" cmd /c echo "%$1%" | tr -d '\r')" 2>/dev/null | tr -d '\r'; }
