#!/usr/bin/env bash
# wyrmstrike-cli's game commands as a script would use them: exit codes,
# one JSON object on stdout, one line on stderr for a bad argument.
set -u
cli="$1"
golden="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expect_exit() {  # expected-code description command...
  local want=$1 what=$2; shift 2
  "$@" >/tmp/cli_out.$$ 2>/tmp/cli_err.$$
  local got=$?
  [ "$got" -eq "$want" ] || fail "$what: exit $got, wanted $want"
  if [ "$want" -eq 2 ]; then
    [ "$(wc -l </tmp/cli_err.$$)" -eq 1 ] || fail "$what: wanted one line on stderr, got: $(cat /tmp/cli_err.$$)"
    [ ! -s /tmp/cli_out.$$ ] || fail "$what: printed to stdout on a bad argument"
  fi
}

txid=4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b
expect_exit 2 "no command" "$cli"
expect_exit 2 "unknown command" "$cli" fly
expect_exit 2 "replay without tape" "$cli" replay --entry "$txid"
expect_exit 2 "replay with a short txid" "$cli" replay --entry abc --tape 01021200120000000000
expect_exit 2 "replay with a broken tape" "$cli" replay --entry "$txid" --tape 0102120012000100000000
expect_exit 2 "autoplay with a small field" "$cli" autoplay --entry "$txid" --field 17
expect_exit 2 "autoplay with a bad seed" "$cli" autoplay --entry "$txid" --field 20 --seed -1
expect_exit 2 "tape-hash without text" "$cli" tape-hash

# tape-hash: the hash, or an empty line
[ "$("$cli" tape-hash 01022800280001000000983a0000ff)" = \
  "3c01dc081a4329cfe3f409773eabcbbbb797dd6ebc3cbf6ffb456fb0f175ec31" ] || fail "tape-hash of the example"
out=$("$cli" tape-hash 0102x; echo "rc=$?")
[ "$out" = $'\nrc=0' ] || fail "tape-hash of bad hex: [$out]"

# autoplay, then replay of its tape, give the same result; the same arguments the same tape
a=$("$cli" autoplay --entry "$txid" --field 22 --seed 9 --max-ms 60000) || fail "autoplay failed"
b=$("$cli" autoplay --entry "$txid" --field 22 --seed 9 --max-ms 60000)
[ "$a" = "$b" ] || fail "autoplay is not repeatable"
tape=$(printf '%s' "$a" | sed -E 's/.*"tape":"([0-9a-f]*)".*/\1/')
rest=$(printf '%s' "$a" | sed -E 's/"tape":"[0-9a-f]*",//')
[ "$("$cli" replay --entry "$txid" --tape "$tape")" = "$rest" ] || fail "replay differs from autoplay"
# a tape too long for one command-line word comes from a file
printf '%s\n' "$tape" >/tmp/cli_tape.$$
[ "$("$cli" replay --entry "$txid" --tape @/tmp/cli_tape.$$)" = "$rest" ] || fail "replay of a tape file"
expect_exit 2 "replay of a missing tape file" "$cli" replay --entry "$txid" --tape @/tmp/no-such-tape.$$
rm -f /tmp/cli_tape.$$

# a recorded run replays to its recorded score
entry=$(grep -o '"entry": *"[0-9a-f]*"' "$golden" | head -1 | sed -E 's/.*"([0-9a-f]*)"$/\1/')
tape=$(grep -o '"tape": *"[0-9a-f]*"' "$golden" | head -1 | sed -E 's/.*"([0-9a-f]*)"$/\1/')
score=$(grep -o '"score": *[0-9]*' "$golden" | head -1 | sed -E 's/.*: *//')
"$cli" replay --entry "$entry" --tape "$tape" | grep -q "\"score\":$score," || fail "golden replay score"

rm -f /tmp/cli_out.$$ /tmp/cli_err.$$
[ "$failures" -eq 0 ] && echo "all wyrmstrike-cli game checks passed"
exit "$failures"
