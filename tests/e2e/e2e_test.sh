#!/usr/bin/env bash
# The desktop game end to end, as a player plays it: orbweave-devnet on a free
# port, Satchel's window and `satchel watch --approve` answering for the
# player's wallet, and the game, all under an Xvfb display of their own and a
# temporary data folder. xdotool clicks Connect and Play, confirms the entry,
# plays with the arrow keys and Space until game over, clicks Record score and
# looks at the Weekly top scores window; then opens Help, Settings and Report
# and sends a report, which @bsv/sdk reads back from the chain and decrypts.
# A picture of every step is saved in ARTIFACTS.
#
#   e2e_test.sh BIN_DIR ARTIFACTS NODE_DIR
set -euo pipefail

bin=$(cd "${1:?usage: e2e_test.sh BIN_DIR ARTIFACTS NODE_DIR}" && pwd)
artifacts=${2:?}
node_dir=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
interop=$(cd "$here/../interop" && pwd)

# The devnet profile's fixed values.
house=12WU81CyJNFqo3ubopWL2w9qVn6z9UzZur
report_oracle=1MVVFPuMaJbeQFLwCwxsVdrjCgBRq2e1T2
operator_key=03bd6fc939b0caf94ad1522f866f468c601a4f625c4c6296ae5ee90c6834b65a72

work=$(mktemp -d "${TMPDIR:-/tmp}/wyrm-e2e-XXXXXX")
pids=()

cleanup() {
  local rc=$? pid
  # Everything this test started, by process id, newest first (the display last).
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill -TERM "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "$rc" -ne 0 ] && [ -d "$work" ]; then
    for log in "$work"/*.log; do [ -s "$log" ] && { echo "--- $(basename "$log")"; tail -n 20 "$log"; }; done
  fi
  rm -rf "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

step=0
say() { echo "e2e: $*"; }
fail() {
  echo "e2e FAILED: $*" >&2
  shot "failure" || true
  exit 1
}
# A picture of the whole screen, or of one window.
shot() {
  step=$((step + 1))
  "$bin/e2e-shot" save "$artifacts/$(printf '%02d' "$step")-$1.png" ${2:+"$2"}
}
# Waits up to $1 seconds for the command after it to succeed.
within() {
  local limit=$1
  shift
  local until=$((SECONDS + limit))
  until "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.2
  done
}
# The visible window whose title is exactly $1 (the newest when several).
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1; }
has_window() { [ -n "$(window_named "$1")" ]; }
no_window() { [ -z "$(window_named "$1")" ]; }
# Clicks at (x, y) of window $1.
click() {
  xdotool mousemove --window "$1" "$2" "$3"
  sleep 0.1
  xdotool click 1
}
focus() { timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }

rm -rf "$artifacts"
mkdir -p "$artifacts"
export LOCALAPPDATA="$work/local"
data="$LOCALAPPDATA/Orbweave"
mkdir -p "$data/devnet"
export XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# The programs in a folder of their own: the operator's key file goes into
# the key directory beside them, not into the build.
game_dir="$work/game"
mkdir -p "$game_dir"
cp "$bin/wyrmstrike" "$bin/satchel" "$bin/wyrmstrike-cli" "$game_dir/"

# @bsv/sdk for reading the report, installed from the interop suite's lock file.
mkdir -p "$node_dir"
node_dir=$(cd "$node_dir" && pwd)
if ! cmp -s "$interop/package-lock.json" "$node_dir/package-lock.json" || [ ! -d "$node_dir/node_modules/@bsv/sdk" ]; then
  cp "$interop/package.json" "$interop/package-lock.json" "$node_dir/"
  (cd "$node_dir" && npm ci --no-audit --no-fund --loglevel=error) >"$work/npm.log" 2>&1 || fail "npm ci for @bsv/sdk"
fi

# --- the display -------------------------------------------------------------
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
within 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"
say "display $DISPLAY"

# --- the devnet --------------------------------------------------------------
"$bin/orbweave-devnet" --port 0 --state "$data/devnet" --block-seconds 0 >"$work/devnet.out" 2>"$work/devnet.log" &
pids+=($!)
within 20 grep -qs '^listening on https://localhost:' "$work/devnet.out" || fail "orbweave-devnet did not start"
port=$(sed -n 's|^listening on https://localhost:\([0-9]*\)$|\1|p' "$work/devnet.out" | head -n 1)
export ORBWEAVE_DEVNET_PORT=$port
ca="$data/devnet/ca.pem"
api() { curl -sS --fail --cacert "$ca" "https://localhost:$port$1"; }
say "devnet on port $port"

# --- the player's wallet -------------------------------------------------------
# Two wallets, so the game binds to none by itself and Connect has a choice to ask for.
player=$("$game_dir/satchel" create --name Player)
"$game_dir/satchel" create --name Spare >/dev/null
"$game_dir/satchel" paymail alice --wallet "$player" >/dev/null
# alice's picture, an inscription on the devnet: a plain colour the board must show.
avatar_colour='#c81e64'
"$bin/e2e-shot" solid "$work/avatar.png" "$avatar_colour"
jq -n --arg data "$(base64 -w0 "$work/avatar.png")" '{alias: "alice", content_type: "image/png", data_base64: $data}' |
  curl -sS --fail --cacert "$data/devnet/ca.pem" -d @- "https://localhost:$port/devnet/avatar" >/dev/null ||
  fail "the devnet took no avatar"
"$game_dir/satchel" fund 200000 --wallet "$player" >/dev/null
"$game_dir/wyrmstrike-cli" store-key --handle ferrowick --pubkey "$operator_key" >/dev/null
# A small window (the smallest field unit) that starts at the screen's corner, quiet.
cat >"$data/wyrmstrike_ui.json" <<'JSON'
{"h": 1040, "max": false, "music": false, "music_vol": 70, "sfx": false, "sfx_vol": 85, "w": 1200, "x": 0, "y": 0}
JSON

# --- Satchel and the game ----------------------------------------------------------
(cd "$game_dir" && exec ./satchel) >"$work/satchel-window.log" 2>&1 &
pids+=($!)
"$game_dir/satchel" watch --approve --wallet "$player" >"$work/satchel-watch.log" 2>&1 &
pids+=($!)
within 30 has_window Satchel || fail "Satchel's window did not open"
# Out of the game's way: there is no window manager to place windows.
xdotool windowmove "$(window_named Satchel)" 1400 900
(cd "$game_dir" && exec ./wyrmstrike) >"$work/wyrmstrike.log" 2>&1 &
game_pid=$!
pids+=("$game_pid")
within 30 has_window Wyrmstrike || fail "the game's window did not open"
game=$(window_named Wyrmstrike)
# The smallest window the game allows: the smallest field, the shortest run.
xdotool windowsize "$game" 1200 1040
sleep 1
shot start

ui="$data/wyrmstrike_ui.json"
bound() { grep -qs "\"$player\"" "$data"/binds/*.json; }
say "Connect"
click "$game" 641 39
within 30 bound || fail "Connect did not bind the player's wallet"
sleep 1
shot connected

say "Play, and OK in the confirmation"
entries_before=$(api "/v1/bsv/main/address/$house/unconfirmed/history" | jq ".result | length")
click "$game" 503 39
box_open() { [ "$(xdotool search --onlyvisible --name '^Wyrmstrike$' 2>/dev/null | wc -l)" -ge 2 ]; }
within 30 box_open || fail "no confirmation box after Play"
box=$(xdotool search --onlyvisible --name '^Wyrmstrike$' | grep -vx "$game" | tail -n 1)
shot confirm
focus "$box"
xdotool key --clearmodifiers Return
entered() { [ "$(api "/v1/bsv/main/address/$house/unconfirmed/history" | jq ".result | length")" -gt "$entries_before" ]; }
within 30 entered || fail "the entry was not paid"
say "entered; playing"

# The run: fire all the time, drift left and right, now and then the laser;
# a few raiders fall and the formation comes down on the dragon in about a
# minute at most.
focus "$game"
score_of_run() { jq -r '(.week_scores // [])[0].score // empty' "$ui" 2>/dev/null; }
until=$((SECONDS + 180))
i=0
while [ -z "$(score_of_run)" ]; do
  [ "$SECONDS" -lt "$until" ] || fail "the run did not end"
  case $((i % 16)) in
    0) xdotool keydown Left ;;
    5) xdotool keyup Left ;;
    8) xdotool keydown Right ;;
    13) xdotool keyup Right ;;
    15) xdotool key x ;;
  esac
  xdotool key space
  [ "$i" -eq 20 ] && shot playing
  sleep 0.15
  i=$((i + 1))
done
xdotool keyup Left keyup Right
score=$(score_of_run)
[ "$score" -ge 1 ] || fail "the run scored $score"
say "game over with $score"
sleep 0.5
shot game-over

say "Record score"
recorded_txid() { jq -r '(.week_scores // [])[0].txid // empty' "$ui" 2>/dev/null; }
click "$game" 86 157
within 60 test -n "$(recorded_txid)" || fail "the score was not recorded"
record=$(recorded_txid)
within 60 has_window "Weekly top scores" || fail "the board did not open after the record"
weekly=$(window_named "Weekly top scores")
sleep 1
shot board
shot weekly-top-scores "$weekly"
picture="$artifacts/$(printf '%02d' "$step")-weekly-top-scores.png"
pixel() { "$bin/e2e-shot" pixel "$picture" "$1" "$2"; }
# The highest score ever in its gold row, then this week's first row: the
# player's own, picked out in orange.
[ "$(pixel 25 71)" = "#202527" ] || fail "no highest-score row ($(pixel 25 71))"
[ "$(pixel 270 200)" = "#e8c448" ] || fail "no first row in gold ($(pixel 270 200))"
[ "$(pixel 25 225)" = "#2e2224" ] || fail "the first row is not the player's ($(pixel 25 225))"
[ "$(pixel 87 223)" = "$avatar_colour" ] || fail "the row shows no avatar ($(pixel 87 223))"
board=$("$game_dir/wyrmstrike-cli" board 2>/dev/null)
[ "$(jq -r '.entries[0].txid' <<<"$board")" = "$record" ] || fail "the board does not list the record: $board"
[ "$(jq -r '.entries[0].score' <<<"$board")" = "$score" ] || fail "the board's score is not the run's: $board"
[ "$(jq -r '.entries[0].handle' <<<"$board")" = "alice" ] || fail "the board's name is not the player's: $board"
say "the board shows alice with $score"
focus "$weekly"
xdotool key Escape
within 10 no_window "Weekly top scores" || fail "Escape did not close the board"

say "Help"
click "$game" 387 157
within 10 has_window "Wyrmstrike - Help" || fail "Help did not open"
help=$(window_named "Wyrmstrike - Help")
sleep 0.5
shot help "$help"
click "$help" 644 790
within 10 no_window "Wyrmstrike - Help" || fail "Help's Close did not close it"

say "Settings"
click "$game" 398 39
within 10 has_window Settings || fail "Settings did not open"
settings=$(window_named Settings)
sleep 0.5
shot settings "$settings"
click "$settings" 455 218
within 10 no_window Settings || fail "Settings' Close did not close it"

say "Report"
text="e2e: the laser sticks after a pause, seen in run $score."
click "$game" 485 157
within 10 has_window Report || fail "Report did not open"
report=$(window_named Report)
focus "$report"
click "$report" 300 476
xdotool type --delay 5 "$text"
sleep 0.5
shot report "$report"
reports() { api "/v1/bsv/main/address/$report_oracle/unconfirmed/history" | jq ".result | length"; }
[ "$(reports)" -eq 0 ] || fail "a report was there before"
click "$report" 99 586
within 60 test "$(reports)" -ge 1 || fail "the report was not paid"
sleep 0.5
shot report-sent
opened=$(node "$here/report_text.mjs" "$node_dir" "$port" "$ca" "$report_oracle") || fail "the report could not be read"
[ "$(jq -r .text <<<"$opened")" = "$text" ] || fail "the report decrypts to something else: $opened"
[ "$(jq -r .handle <<<"$opened")" = "alice" ] || fail "the report's writer: $opened"
[ "$(jq -r .to_handle <<<"$opened")" = "ferrowick" ] || fail "the report's addressee: $opened"
say "the report on the chain decrypts to the typed text"

kill -0 "$game_pid" || fail "the game is gone"
say "all passed; pictures in $artifacts"
