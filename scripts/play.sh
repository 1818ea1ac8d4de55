#!/usr/bin/env bash
# make play: the game on the local devnet, ready to play. Starts
# orbweave-devnet unless it already runs, makes sure Satchel holds a player
# wallet (created, funded from the devnet's faucet, with a paymail name
# claimed on the devnet), puts the operator's key file in place for reports,
# then opens Satchel's window and the game, and tells how to pay out a week
# with the pot key the devnet keeps in its state folder. Running it again reuses the
# running devnet and the wallet there is.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/build/bin
cache=build/CMakeCache.txt

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "make play: the game needs a desktop session (no DISPLAY or WAYLAND_DISPLAY here)" >&2
  exit 1
fi

setting() { sed -n "s/^$1:[A-Z]*=//p" "$cache" 2>/dev/null; }
profile=$(setting WYRM_PROFILE)
base=${LOCALAPPDATA:-${XDG_DATA_HOME:-$HOME/.local/share}}
data="${base%/}/Orbweave"
started_devnet=""

if [ "$profile" = devnet ]; then
  port=${ORBWEAVE_DEVNET_PORT:-$(setting WYRM_DEVNET_PORT)}
  port=${port:-8443}
  ca="$data/devnet/ca.pem"
  domain=arcade.orbweave.test
  api() { curl -sS --fail --max-time 10 --cacert "$ca" "https://localhost:$port$1" 2>/dev/null; }
  devnet_up() { [ -f "$ca" ] && api /devnet/status >/dev/null; }

  # The devnet: one per machine and port, its chain in the data folder's "devnet".
  if ! devnet_up; then
    mkdir -p "$data/devnet"
    setsid "$bin/orbweave-devnet" --port "$port" </dev/null >>"$data/devnet/devnet.log" 2>&1 &
    started_devnet=$!
    for _ in $(seq 100); do devnet_up && break; sleep 0.2; done
    devnet_up || { echo "make play: orbweave-devnet did not start; see $data/devnet/devnet.log" >&2; exit 1; }
  fi

  # The player's wallet: the active one (or the first), else a new one.
  wallets=$("$bin/satchel" list)
  wallet=$(jq -r '.active // "" | select(. != "")' <<<"$wallets")
  [ -n "$wallet" ] || wallet=$(jq -r '.wallets[0].id // ""' <<<"$wallets")
  if [ -z "$wallet" ]; then
    wallet=$("$bin/satchel" create --name Player)
    wallets=$("$bin/satchel" list)
  fi
  name=$(jq -r --arg id "$wallet" '.wallets[] | select(.id == $id) | .name' <<<"$wallets")

  # Its paymail name, claimed on this devnet (a fresh devnet knows no names).
  alias=$(jq -r --arg id "$wallet" '.wallets[] | select(.id == $id) | .paymail' <<<"$wallets")
  alias=${alias%%@*}
  if [ -z "$alias" ] || ! api "/api/bsvalias/id/$alias@$domain" >/dev/null; then
    wanted=$alias
    if [ -z "$wanted" ]; then
      wanted=$(id -un | tr 'A-Z' 'a-z' | tr -cd 'a-z0-9' | cut -c1-12)
      [ "${#wanted}" -ge 3 ] || wanted=player
    fi
    alias=""
    for candidate in "$wanted" "$wanted$(od -An -N2 -tx2 /dev/urandom | tr -d ' ')"; do
      if "$bin/satchel" paymail "$candidate" --wallet "$wallet" >/dev/null 2>"$data/devnet/paymail.err"; then
        alias=$candidate
        break
      fi
    done
    [ -n "$alias" ] || { echo "make play: no paymail name: $(cat "$data/devnet/paymail.err")" >&2; exit 1; }
  fi

  # Devnet coins from the faucet when the wallet runs low.
  sats=$("$bin/satchel" balance --wallet "$wallet" | jq -r '.sats')
  if [ "$sats" -lt 50000 ]; then
    "$bin/satchel" fund 1000000 --wallet "$wallet" >/dev/null
    sats=$((sats + 1000000))
  fi

  # Reports are encrypted to the operator's handle; on the devnet the
  # operator has a fixed key, which goes into the key directory here.
  "$bin/wyrmstrike-cli" store-key --handle ferrowick \
    --pubkey 03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72 >/dev/null
fi

# Satchel's window (a second start only brings the open one forward).
(cd "$bin" && setsid ./satchel </dev/null >/dev/null 2>&1 &)

echo
if [ "$profile" = devnet ]; then
  echo "Wyrmstrike on the devnet: https://localhost:$port, its chain in $data/devnet."
  echo "Player wallet \"$name\": $alias@$domain with $sats sats of devnet coins."
  echo
  echo "In the game window:"
  echo "  1. The wallet line names your wallet. If it reads \"Wallet: not connected\","
  echo "     click Connect, then Approve in the Satchel window."
else
  echo "In the Satchel window, create or restore a wallet and give it a paymail name. In the game window:"
  echo "  1. Click Connect, then Approve in the Satchel window."
fi
echo "  2. Click \"Play  5000 sats\", then OK. Left / Right move, Space fires, X or L fires"
echo "     the laser, P pauses."
echo "  3. At game over click \"Record score\": the score goes on-chain for 1 sat and"
echo "     \"Weekly top scores\" opens with it."
echo "  Help explains the rules, Report sends the operator an encrypted note (1000 sats),"
echo "  the gear button holds the music and sound settings."
if [ "$profile" = devnet ]; then
  echo "Once a week has ended (Monday 00:00 UTC), pay its pot to its winners with the devnet's pot key:"
  echo "  build/bin/wyrmstrike-cli payout --week $(date -u -d '7 days ago' +%G-W%V) --pot-key $data/devnet/pot.key --broadcast"
fi
if [ -n "$started_devnet" ]; then
  echo "The devnet keeps running when the game closes; stop it with: kill $started_devnet"
fi
echo

exec "$bin/wyrmstrike"
