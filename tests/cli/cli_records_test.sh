#!/usr/bin/env bash
# wyrmstrike-cli's record commands without a paired wallet or a network:
# bad arguments, the game's own refusals before anything is signed or paid,
# and store-key writing a handle's key file. The paid road itself is tested
# against the devnet.
. "$(dirname "$0")/common.sh"

txid=4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b
tape=01022800280001000000983a0000ff
usage "record without tape" record --entry "$txid"
usage "record with a broken tape" record --entry "$txid" --tape 0102
usage "record with an unreadable tape file" record --entry "$txid" --tape @"$data/none"
usage "report without text" report
usage "report of blanks" report --text "   "
usage "report over 2000 bytes" report --text "$(head -c 2001 /dev/zero | tr '\0' x)"
usage "board with an argument" board now
usage "verify-board with an option" verify-board --week 1
usage "store-key without a key" store-key --handle ferrowick
usage "store-key with an uncompressed key" store-key --handle ferrowick --pubkey "04$(printf 'a%.0s' {1..128})"

out=$("$cli" record --entry abc --tape "$tape" 2>/dev/null); rc=$?
[ "$out" = "Missing enter txid." ] && [ "$rc" -eq 1 ] || fail "record with a short entry: [$out] exit $rc"
printf '%s\n' "$tape" >"$data/tape.hex"
out=$("$cli" record --entry "$txid" --tape @"$data/tape.hex" 2>/dev/null); rc=$?
[ "$out" = "Connect the same Satchel that paid to enter." ] && [ "$rc" -eq 1 ] ||
  fail "record without a wallet: [$out] exit $rc"
out=$("$cli" report --text "it crashed" 2>/dev/null); rc=$?
[ "$out" = "Connect Satchel" ] && [ "$rc" -eq 1 ] || fail "report without a wallet: [$out] exit $rc"

key=03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72
file=$("$cli" store-key --handle " @Ferrowick" --pubkey "0X${key^^}") || fail "store-key failed"
[ "$(basename "$file")" = "encpub-ferrowick.txt" ] || fail "store-key wrote [$file]"
[ "$(head -n 1 "$file")" = "$key" ] || fail "the key file holds [$(head -n 1 "$file")]"

finish "cli records"
