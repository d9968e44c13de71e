#!/usr/bin/env bash
# The desktop executable's command line: --help and --version answer in one line each and end with 0;
# an unknown option, a stray argument or an option without its value is refused with the usage line
# and 2. None of them opens a window or touches a file.
#   command_line.sh VERSION EXE [RUNNER...]    RUNNER: what runs EXE (Wine for the Windows game)
set -uo pipefail
version=$1 exe=$2
shift 2
runner=("$@")
failed=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# check ARGS STATUS STDOUT_PATTERN STDERR_PATTERN: each output matched whole, line ends aside.
check() {
  local args=$1 status=$2 out=$3 err=$4 got
  # shellcheck disable=SC2086
  (cd "$scratch" && HOME=$scratch XDG_DATA_HOME=$scratch timeout 60 "${runner[@]}" "$exe" $args >out 2>err)
  got=$?
  local said_out said_err
  said_out=$(tr -d '\r' <"$scratch/out")
  said_err=$(tr -d '\r' <"$scratch/err")
  if [ "$got" -ne "$status" ] || ! [[ "$said_out" =~ ^$out$ ]] || ! [[ "$said_err" =~ ^$err$ ]]; then
    echo "FAILED: saltburst $args: exit $got (wanted $status)"
    echo "  standard output: '$said_out'"
    echo "  standard error: '$said_err'"
    failed=1
  else
    echo "ok: saltburst $args: exit $got"
  fi
}
# The usage line names every option in brackets; --help and --version among them.
usage='usage: saltburst( \[[^]]+\])*'
check "--help" 0 "$usage" ""
grep -q -e '\[--help\]' "$scratch/out" && grep -q -e '\[--version\]' "$scratch/out" ||
  { echo "FAILED: the usage line lacks --help or --version: $(cat "$scratch/out")"; failed=1; }
check "--version" 0 "saltburst ${version//./\\.}" ""
check "--version --help" 0 "saltburst ${version//./\\.}" ""
check "--fullscreen" 2 "" "saltburst: unknown option '--fullscreen'"$'\n'"$usage"
check "-v" 2 "" "saltburst: unknown option '-v'"$'\n'"$usage"
check "hiscore.dat" 2 "" "saltburst: unexpected argument 'hiscore.dat'"$'\n'"$usage"
check "--help --bogus" 2 "" "saltburst: unknown option '--bogus'"$'\n'"$usage"
check "--watch" 2 "" "saltburst: --watch wants REPLAY"$'\n'"$usage"
[ -z "$(ls -A "$scratch" | grep -v -x -e out -e err)" ] || { echo "FAILED: files were made: $(ls -A "$scratch")"; failed=1; }
exit "$failed"
