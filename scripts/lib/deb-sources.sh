# Sourced by the scripts that cross-build the game's libraries (web-deps, windows-deps): Debian
# packages installed when missing, and the libraries' source packages from the main archive through a
# private apt configuration, so that the system's sources stay as they are (its security archive lacks
# the original tarballs). Sets $cache, the folder the built libraries are kept under.

cache=${XDG_CACHE_HOME:-$HOME/.cache}/saltburst
apt_dir=$cache/apt
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o "Dir::State::status=/var/lib/dpkg/status")

# install_missing PACKAGE...: installs those not installed yet (with sudo when not root).
install_missing() {
  local need=() p sudo=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  echo "$(basename "$0"): installing ${need[*]}" >&2
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}" >&2
}

have_source_index() { ls "$apt_dir"/lists/*Sources* >/dev/null 2>&1; }

# Makes the source index when there is none yet (or when $refresh is 1).
source_index() {
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources.list.d" "$apt_dir/cache/archives/partial"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    > "$apt_dir/sources.list"
  if ! have_source_index || [ "${refresh:-}" = 1 ]; then
    apt-get "${apt_opts[@]}" update -qq >&2
  fi
}

# source_version PACKAGE: the newest version of a source package in the index.
source_version() {
  apt-cache "${apt_opts[@]}" showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}

# fetch_sources PACKAGE...: unpacks each source package into the current folder.
fetch_sources() {
  local p
  for p in "$@"; do
    apt-get "${apt_opts[@]}" source -qq "$p" >/dev/null 2>"$p.fetch.log" || {
      cat "$p.fetch.log" >&2
      return 1
    }
  done
}
