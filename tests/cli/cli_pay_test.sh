#!/usr/bin/env bash
# wyrmstrike-cli's wallet commands without a paired wallet: enter answers the
# connection line and fails, status reports nothing loaded, and both refuse
# arguments. The paid road itself is tested against the devnet.
set -u
cli="$1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export LOCALAPPDATA="$data"

out=$("$cli" enter 2>/dev/null); rc=$?
[ "$out" = "error: Satchel wallet not connected. Create or Restore in Satchel, then Connect in the app." ] ||
  fail "enter without a wallet printed [$out]"
[ "$rc" -eq 1 ] || fail "enter without a wallet exited $rc"

out=$("$cli" status 2>/dev/null); rc=$?
[ "$out" = '{"address":"","balance":-1,"data":false,"hd":false,"loaded":false}' ] || fail "status printed [$out]"
[ "$rc" -eq 0 ] || fail "status exited $rc"

for command in enter status; do
  "$cli" "$command" extra >/dev/null 2>&1
  rc=$?
  [ "$rc" -eq 2 ] || fail "$command with an argument exited $rc"
done

[ "$failures" -eq 0 ] && echo "cli pay: all passed"
exit $((failures > 0))
