#!/usr/bin/env bash
# Starts the game from the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin

# Reports are encrypted to the operator's handle; on the devnet the operator
# has a fixed key, which goes into the key directory here.
if grep -qx 'WYRM_PROFILE:STRING=devnet' build/CMakeCache.txt 2>/dev/null; then
  "$bin/wyrmstrike-cli" store-key --handle ferrowick \
    --pubkey 03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72 >/dev/null
fi

if [ -x "$bin/wyrmstrike" ]; then
  exec "$bin/wyrmstrike"
fi

cat <<'TXT'
Wyrmstrike is built, but the desktop window is not part of this build yet:
what exists today is the deterministic game itself, its input tape and replay,
and the command-line front end. The autopilot plays a run for you:
TXT
txid=4a5e1e4baab89f3a32518a88c31bc87f618f76673e2cc77ab2127b7afdeda33b
echo
echo "  $bin/wyrmstrike-cli autoplay --entry $txid --field 32 --seed 1"
echo
"$bin/wyrmstrike-cli" autoplay --entry "$txid" --field 32 --seed 1 |
  sed -E 's/"tape":"([0-9a-f]{40})[0-9a-f]*"/"tape":"\1..."/'
