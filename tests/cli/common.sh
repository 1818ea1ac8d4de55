# What every wyrmstrike-cli test script starts with; sourced with the
# program's path as $1. A data folder of the test's own (LOCALAPPDATA, removed
# at exit) keeps the user's wallet, binding and key directory out of reach.
set -u
cli="$1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export LOCALAPPDATA="$data"

# A bad argument: exit 2, one line on stderr and nothing on stdout.
usage() {  # description arguments...
  local what=$1; shift
  "$cli" "$@" >"$data/out" 2>"$data/err"
  local rc=$?
  [ "$rc" -eq 2 ] || fail "$what: exit $rc, wanted 2"
  [ "$(wc -l <"$data/err")" -eq 1 ] || fail "$what: wanted one line on stderr, got: $(cat "$data/err")"
  [ ! -s "$data/out" ] || fail "$what: printed to stdout on a bad argument"
}

# The last line of a script: the verdict and the exit status.
finish() {  # name
  [ "$failures" -eq 0 ] && echo "$1: all passed"
  exit $((failures > 0))
}
