#!/usr/bin/env bash
# wyrmstrike-cli's wallet commands without a paired wallet: enter answers the
# connection line and fails, status reports nothing loaded, and both refuse
# arguments. The paid road itself is tested against the devnet.
. "$(dirname "$0")/common.sh"

out=$("$cli" enter 2>/dev/null); rc=$?
[ "$out" = "error: Satchel wallet not connected. Create or Restore in Satchel, then Connect in the app." ] ||
  fail "enter without a wallet printed [$out]"
[ "$rc" -eq 1 ] || fail "enter without a wallet exited $rc"

out=$("$cli" status 2>/dev/null); rc=$?
[ "$out" = '{"address":"","balance":-1,"data":false,"entries":[],"hd":false,"loaded":false}' ] || fail "status printed [$out]"
[ "$rc" -eq 0 ] || fail "status exited $rc"

for command in enter status; do
  usage "$command with an argument" "$command" extra
done

finish "cli pay"
