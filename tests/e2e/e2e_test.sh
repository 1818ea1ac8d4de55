#!/usr/bin/env bash
# The desktop game end to end, as a player plays it: orbweave-devnet on a free
# port, Satchel's window and `satchel watch --approve` answering for the
# player's wallet, and the game, all under an Xvfb display of their own with a
# window manager (openbox), on a 1366 x 768 screen, and a temporary data
# folder. xdotool clicks Connect and Play, confirms the entry,
# plays with the arrow keys and Space until game over, clicks Record score and
# looks at the Weekly top scores window (the platform's directory answering
# 10 s late while the score is signed, the window answering all the while);
# checks the record by watching it (`wyrmstrike --watch --quit-at-end` beside
# the game, and handed over to the running game); then opens Help, Settings
# and Report and sends a report, which @bsv/sdk reads back from the chain and
# decrypts. Last, the game opens on screens of 1536 x 864 and 1920 x 1080
# too; on each it must fit, frame and all, with Close in reach, and on the
# first the recorded run is watched from the board at 8x to its end, where
# the replayed score matches the recorded one. A picture of every step is
# saved in ARTIFACTS.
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
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
# An Xvfb screen of $1 with openbox managing it; sets DISPLAY.
start_display() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >"$work/xvfb-$1.log" 2>&1 &
  pids+=($!)
  display_pid=$!
  exec 3>&-
  within 20 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
  rm -f "$work/display"
  XDG_CONFIG_HOME="$work/config" openbox --sm-disable >"$work/openbox-$1.log" 2>&1 &
  pids+=($!)
  wm_pid=$!
  within 20 wm_running || fail "openbox did not start"
  screen_size=$1
  say "display $DISPLAY, $1, openbox"
}
stop_display() {
  kill "$wm_pid" "$display_pid" 2>/dev/null || true
  wait "$wm_pid" "$display_pid" 2>/dev/null || true
}
# Whether window $1, frame and all, lies on the screen (xwininfo: xdotool
# counts the frame twice in a reparented window's place).
fits_screen() {
  local info x y w h l r t b
  info=$(xwininfo -id "$1")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  local sw=${screen_size%x*} sh=${screen_size#*x}
  [ $((x - l)) -ge 0 ] && [ $((y - t)) -ge 0 ] && [ $((x + w + r)) -le "$sw" ] && [ $((y + h + b)) -le "$sh" ] ||
    { echo "window $1 at $x,$y ${w}x$h, frame $l $r $t $b, off the $screen_size screen" >&2; return 1; }
}
client_size() { xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | xargs; }
start_display 1366x768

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
# Quiet, and nowhere in particular: the game opens at its default size, which
# is larger than this screen.
cat >"$data/wyrmstrike_ui.json" <<'JSON'
{"music": false, "music_vol": 70, "sfx": false, "sfx_vol": 85}
JSON

# --- Satchel and the game ----------------------------------------------------------
(cd "$game_dir" && exec ./satchel) >"$work/satchel-window.log" 2>&1 &
pids+=($!)
"$game_dir/satchel" watch --approve --wallet "$player" >"$work/satchel-watch.log" 2>&1 &
pids+=($!)
within 30 has_window Satchel || fail "Satchel's window did not open"
# Out of the game's way, at the screen's far corner.
xdotool windowmove "$(window_named Satchel)" 1000 500
# Starts the game with its log in $1; sets game_pid and game (its window).
start_game() {
  (cd "$game_dir" && exec ./wyrmstrike) >"$1" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
  within 30 has_window Wyrmstrike || fail "the game's window did not open ($1)"
  game=$(window_named Wyrmstrike)
  sleep 1.5
}
start_game "$work/wyrmstrike.log"
shot start
within 10 fits_screen "$game" || fail "the game's window does not fit the screen"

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

say "Record score, the directory answering 10 s late"
recorded_txid() { jq -r '(.week_scores // [])[0].txid // empty' "$ui" 2>/dev/null; }
curl -sS --fail --cacert "$ca" -d '{"path": "/api/bsvalias/id/*", "kind": "delay", "delay_ms": 10000}' \
  "https://localhost:$port/devnet/faults" >/dev/null || fail "the devnet took no fault"
signing_started=$SECONDS
click "$game" 86 157
# While the score is signed the window answers: Help opens and closes.
sleep 1
click "$game" 387 157
within 3 has_window "Wyrmstrike - Help" || fail "the window did not answer while the score was signed"
shot signing
focus "$(window_named "Wyrmstrike - Help")"
xdotool key Escape
within 3 no_window "Wyrmstrike - Help" || fail "Help did not close while the score was signed"
[ $((SECONDS - signing_started)) -lt 9 ] || fail "the directory's delay did not hold the signing"
[ -z "$(recorded_txid)" ] || fail "the score was recorded before the directory answered"
recorded() { [ -n "$(recorded_txid)" ]; }
within 60 recorded || fail "the score was not recorded"
record=$(recorded_txid)
within 60 has_window "Weekly top scores" || fail "the board did not open after the record"
weekly=$(window_named "Weekly top scores")
sleep 1
shot board
shot screen-1366x768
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

# --- watching the record ------------------------------------------------------------
# The end of a replay is a panel bordered in green when the replayed score
# matches the recorded one, in red when it does not.
match_colour='#50dc78'
mismatch_colour='#ff2424'
# How many pixels of colour $1 the game's window shows now.
game_pixels() { "$bin/e2e-shot" save "$work/now.png" "$game" && "$bin/e2e-shot" count "$work/now.png" "$1"; }
shows_match() { [ "$(game_pixels "$match_colour")" -gt 1000 ] && [ "$(game_pixels "$mismatch_colour")" -lt 50 ]; }
shows_no_verdict() { [ "$(game_pixels "$match_colour")" -lt 50 ] && [ "$(game_pixels "$mismatch_colour")" -lt 50 ]; }
# Asks for 8x (a key before the replay has begun does nothing) and looks.
faster_and_look() {
  xdotool key 4
  sleep 0.5
  shows_match
}

say "wyrmstrike --watch --quit-at-end checks the record beside the running game"
ui_before=$(md5sum <"$ui")
line=$(cd "$game_dir" && timeout 120 ./wyrmstrike --watch "$record" --speed 8 --quit-at-end 2>"$work/watch.log") ||
  fail "watching the record did not end with a match (exit $?): $line"
[ "$line" = "{\"txid\":\"$record\",\"recorded\":$score,\"replayed\":$score,\"matches\":true}" ] ||
  fail "the watch's line: $line"
[ "$(md5sum <"$ui")" = "$ui_before" ] || fail "watching changed the UI state file"
kill -0 "$game_pid" || fail "the game is gone"
say "watched: $line"

say "wyrmstrike --watch hands the record to the running game; End shows the last frame"
shows_no_verdict || fail "a verdict on screen before the watch"
(cd "$game_dir" && timeout 20 ./wyrmstrike --watch "$record") || fail "the hand-over did not end at once"
focus "$game"
end_and_look() {
  xdotool key End
  sleep 0.5
  shows_match
}
within 30 end_and_look || fail "the handed-over record did not end in a match"
shot watched-to-the-end
xdotool key Escape
within 10 shows_no_verdict || fail "Escape did not leave the replay"

say "Help"
click "$game" 387 157
within 10 has_window "Wyrmstrike - Help" || fail "Help did not open"
help=$(window_named "Wyrmstrike - Help")
sleep 0.5
shot help "$help"
fits_screen "$help" || fail "Help does not fit the screen"
# Help is taller than this screen: its content scrolls, Close at the end.
read -r _ help_h < <(client_size "$help")
read -r _ _ help_top help_bottom < <(xprop -id "$help" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
scrolled=$((868 - help_top - help_bottom - help_h))
[ "$scrolled" -gt 0 ] || scrolled=0
xdotool mousemove --window "$help" 300 400
for _ in $(seq 10); do xdotool click 5; done
sleep 0.3
click "$help" 644 $((790 - scrolled))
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
# A report costs more than 1000 sats: its price is confirmed first.
within 30 box_open || fail "no price confirmation after Send report"
box=$(xdotool search --onlyvisible --name '^Wyrmstrike$' | grep -vx "$game" | tail -n 1)
shot report-price
focus "$box"
xdotool key --clearmodifiers Return
within 60 test "$(reports)" -ge 1 || fail "the report was not paid"
sleep 0.5
shot report-sent
opened=$(node "$here/report_text.mjs" "$node_dir" "$port" "$ca" "$report_oracle") || fail "the report could not be read"
[ "$(jq -r .text <<<"$opened")" = "$text" ] || fail "the report decrypts to something else: $opened"
[ "$(jq -r .handle <<<"$opened")" = "alice" ] || fail "the report's writer: $opened"
[ "$(jq -r .to_handle <<<"$opened")" = "ferrowick" ] || fail "the report's addressee: $opened"
say "the report on the chain decrypts to the typed text"

kill -0 "$game_pid" || fail "the game is gone"
shot report-closed

# --- the other screens ---------------------------------------------------------
# Close, at the bottom of the window, ends the game: it is in reach.
close_game() {
  local width height
  read -r width height < <(client_size "$1")
  click "$1" $((width / 2)) $((height - 33))
  within 15 bash -c "! kill -0 $2 2>/dev/null" || fail "Close did not end the game on the $screen_size screen"
}
close_game "$game" "$game_pid"
for size in 1536x864 1920x1080; do
  stop_display
  start_display "$size"
  start_game "$work/wyrmstrike-$size.log"
  within 10 fits_screen "$game" || fail "the game's window does not fit $size"
  click "$game" 249 157
  within 60 has_window "Weekly top scores" || fail "the board did not open on $size"
  sleep 1
  weekly=$(window_named "Weekly top scores")
  fits_screen "$weekly" || fail "the board does not fit $size"
  shot "screen-$size"
  if [ "$size" = 1536x864 ]; then
    # A game that did not play the run: the record comes from the chain.
    say "the record watched from the board at 8x"
    click "$weekly" 270 225
    sleep 0.5
  fi
  focus "$weekly"
  xdotool key Escape
  within 10 no_window "Weekly top scores" || fail "Escape did not close the board on $size"
  if [ "$size" = 1536x864 ]; then
    focus "$game"
    within 60 faster_and_look || fail "the run watched from the board did not end with matches"
    shot watched-from-the-board
    xdotool key Escape
    within 10 shows_no_verdict || fail "Escape did not leave the replay on $size"
  fi
  close_game "$game" "$game_pid"
done
say "all passed; pictures in $artifacts"
