#!/usr/bin/env bash
# wyrmstrike-cli payout and verify-payout without a network: bad arguments,
# and the refusals that come before anything is asked of the network (a week
# that has not ended, a key file others may read, a key that is not the
# pot's). Paying and checking a payout are tested against the devnet.
. "$(dirname "$0")/common.sh"

pot=$data/pot.key
printf '%s\n' 18e14a7b6a307f426a94f8114701e7c8e774e7f9a47e2c2035db29a206321725 >"$pot"
chmod 600 "$pot"

usage "payout without a week" payout --pot-key "$pot"
usage "payout of a week that does not exist" payout --week 2025-W53 --pot-key "$pot"
usage "payout of a date" payout --week 2026-12-07 --pot-key "$pot"
usage "payout without a pot key" payout --week 2026-W50
usage "payout with a value after broadcast" payout --week 2026-W50 --pot-key "$pot" --broadcast yes
usage "verify-payout without a week" verify-payout
usage "verify-payout with a pot key" verify-payout --week 2026-W50 --pot-key "$pot"

refused() {  # description expected-part arguments...
  local what=$1 expected=$2; shift 2
  "$cli" "$@" >"$data/out" 2>/dev/null
  local rc=$?
  [ "$rc" -eq 1 ] || fail "$what: exit $rc, wanted 1"
  grep -qF -- "$expected" "$data/out" || fail "$what: [$(cat "$data/out")]"
  [ "$(wc -l <"$data/out")" -eq 1 ] || fail "$what: wanted one line"
  ! grep -q 18e14a7b "$data/out" || fail "$what: the key was printed"
}

refused "a week still running" "2099-W01 has not ended: it ends Monday 2099-01-05 00:00 UTC" \
  payout --week 2099-W01 --pot-key "$pot"
chmod 644 "$pot"
refused "a key file others may read" "may be read by others (mode 0644): run chmod 600 $pot" \
  payout --week 2020-W01 --pot-key "$pot"
chmod 600 "$pot"
refused "a missing key file" "cannot read the key file $data/none" payout --week 2020-W01 --pot-key "$data/none"
refused "a missing identity key file" "cannot read the key file $data/none" \
  payout --week 2020-W01 --pot-key "$pot" --identity-key "$data/none"
printf '%064x\n' 1 >"$data/other.key"
chmod 600 "$data/other.key"
refused "a key that is not the pot's" \
  "the pot key owns 1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH, not the pot address 1PMycacnJaSqwwJqjawXBErnLsZ7RkXUAs" \
  payout --week 2020-W01 --pot-key "$data/other.key"
printf 'not a key\n' >"$data/junk.key"
chmod 600 "$data/junk.key"
refused "a file without a key" "holds no private key" payout --week 2020-W01 --pot-key "$data/junk.key"

finish "cli payout"
