#!/usr/bin/env bash
# wyrmstrike-cli's game commands as a script would use them: exit codes,
# one JSON object on stdout, one line on stderr for a bad argument.
. "$(dirname "$0")/common.sh"
golden="$2"

txid=4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b
usage "no command"
usage "unknown command" fly
for help in --help -h; do
  out=$("$cli" "$help" 2>"$data/err"); rc=$?
  [ "$rc" -eq 0 ] && [ ! -s "$data/err" ] && [ "${out%%$'\n'*}" = "usage: wyrmstrike-cli COMMAND [options]" ] ||
    fail "$help: exit $rc, first line [${out%%$'\n'*}]"
done
usage "replay without tape" replay --entry "$txid"
usage "replay with a short txid" replay --entry abc --tape 01021200120000000000
usage "replay with a broken tape" replay --entry "$txid" --tape 0102120012000100000000
usage "autoplay with a small field" autoplay --entry "$txid" --field 17
usage "autoplay with a bad seed" autoplay --entry "$txid" --field 20 --seed -1
usage "tape-hash without text" tape-hash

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
printf '%s\n' "$tape" >"$data/tape.hex"
[ "$("$cli" replay --entry "$txid" --tape @"$data/tape.hex")" = "$rest" ] || fail "replay of a tape file"
usage "replay of a missing tape file" replay --entry "$txid" --tape @"$data/none"

# a recorded run replays to its recorded score
entry=$(grep -o '"entry": *"[0-9a-f]*"' "$golden" | head -1 | sed -E 's/.*"([0-9a-f]*)"$/\1/')
tape=$(grep -o '"tape": *"[0-9a-f]*"' "$golden" | head -1 | sed -E 's/.*"([0-9a-f]*)"$/\1/')
score=$(grep -o '"score": *[0-9]*' "$golden" | head -1 | sed -E 's/.*: *//')
"$cli" replay --entry "$entry" --tape "$tape" | grep -q "\"score\":$score," || fail "golden replay score"

# derive: the words from standard input (out of the process list) give the same keys as the argument
words="abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon abandon about"
given=$("$cli" derive --mnemonic "$words") || fail "derive with the words as an argument"
piped=$(printf '%s\n' "$words" | "$cli" derive --mnemonic -) || fail "derive --mnemonic - failed"
[ -n "$given" ] && [ "$piped" = "$given" ] || fail "derive --mnemonic - differs from the argument form"
printf 'abandon abandon\n' | "$cli" derive --mnemonic - >"$data/out" 2>"$data/err"
[ $? -eq 2 ] && [ ! -s "$data/out" ] && grep -q "invalid mnemonic" "$data/err" || fail "derive --mnemonic - of bad words"
usage "derive with nothing on standard input" derive --mnemonic - </dev/null

finish "cli game"
