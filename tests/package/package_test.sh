#!/usr/bin/env bash
# The Debian package that `make package` wrote, unpacked into a scratch root
# as dpkg would install it: its control fields, its files and nothing else,
# the menu entries and metadata through their validators, and the programs
# run from the unpacked prefix, keeping their data in the XDG data folder.
# Exit 77 (skipped) when there is no package of the current build.
set -u
build="$1" version="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

programs=(wyrmstrike satchel wyrmstrike-cli orbweave-devnet)
deb="$build/wyrmstrike_${version}_$(dpkg --print-architecture).deb"
if [ ! -f "$deb" ]; then
  echo "no package $deb: make package builds it"
  exit 77
fi
for p in "${programs[@]}"; do
  if [ "$build/bin/$p" -nt "$deb" ]; then
    echo "$deb is older than $build/bin/$p: make package builds it again"
    exit 77
  fi
done

scratch=$(mktemp -d)
root="$scratch/root"
# The processes running a program of the unpacked package.
from_package() {
  local proc
  for proc in /proc/[0-9]*; do
    [[ "$(readlink "$proc/exe" 2>/dev/null)" == "$root/usr/bin/"* ]] && echo "${proc#/proc/}"
  done
}
cleanup() {
  for pid in $(from_package); do kill "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT

# Control fields. The libraries come from the programs themselves (dpkg-shlibdeps);
# Qt's platform plugins and the fonts are loaded at run time and named by hand.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = wyrmstrike ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for need in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libcurl4 libssl3 libsecp256k1-1 libsqlite3-0 \
            libfluidsynth3 qt6-qpa-plugins fonts-dejavu-core ca-certificates; do
  grep -qxF "$need" <<<"$depends" || fail "Depends lacks $need: $(field Depends)"
done

# No maintainer scripts and no configuration files: installing and removing
# the package changes nothing outside its own files, so the player's wallets
# and settings stay where they are.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | sort | tr '\n' ' ')
[ "$control" = "control md5sums " ] || fail "control archive holds more than control and md5sums: $control"

# Exactly these files, all under /usr.
mkdir -p "$root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
expected=()
for p in "${programs[@]}"; do expected+=("usr/bin/$p"); done
for app in wyrmstrike satchel; do
  expected+=("usr/share/applications/$app.desktop")
  for size in 48 96 192; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$app.png"); done
done
expected+=(usr/share/metainfo/io.orbweave.wyrmstrike.metainfo.xml)
actual=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$actual" = "$wanted" ] || fail "files differ from the expected list:
$(diff <(echo "$wanted") <(echo "$actual"))"

for p in "${programs[@]}"; do
  bin="$root/usr/bin/$p"
  [ -x "$bin" ] || { fail "$p is not executable"; continue; }
  file -b "$bin" | grep -q 'ELF.*, stripped' || fail "$p is not a stripped program: $(file -b "$bin")"
  missing=$(ldd "$bin" | grep 'not found')
  [ -z "$missing" ] || fail "$p lacks libraries: $missing"
done
for png in "$root"/usr/share/icons/hicolor/*/apps/*.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  file -b "$png" | grep -q "PNG image data, ${size/x/ x }," || fail "${png#$root/} is not a $size PNG: $(file -b "$png")"
done

# The menu entries: valid, starting a program of the package by name, with an icon of it.
for entry in "$root"/usr/share/applications/*.desktop; do
  name=${entry##*/}
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate $name: $out"
  [ -z "$out" ] || fail "desktop-file-validate $name warns: $out"
  exec=$(sed -n 's/^Exec=//p' "$entry")
  [ -x "$root/usr/bin/$exec" ] || fail "$name starts '$exec', which the package lacks"
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "$name shows icon '$icon', which the package lacks"
done

# The game's metadata: valid with every warning counted, launching the game's entry.
metainfo="$root/usr/share/metainfo/io.orbweave.wyrmstrike.metainfo.xml"
out=$(appstreamcli validate --strict --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
grep -q '<launchable type="desktop-id">wyrmstrike.desktop</launchable>' "$metainfo" ||
  fail "the metadata does not launch wyrmstrike.desktop"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"/>" "$metainfo" || fail "the metadata lacks release $version"

# The programs from the unpacked prefix, for a player whose data folder is the
# XDG one (no LOCALAPPDATA).
home="$scratch/home"
mkdir -p "$home" "$scratch/run"
chmod 700 "$scratch/run"
run_env=(env -u LOCALAPPDATA HOME="$home" XDG_DATA_HOME="$home/xdg" XDG_RUNTIME_DIR="$scratch/run"
         QT_QPA_PLATFORM=offscreen)
data="$home/xdg/Orbweave"
bin="$root/usr/bin"
[ "$("${run_env[@]}" "$bin/wyrmstrike-cli" tape-hash 01022800280001000000983a0000ff)" = \
  3c01dc081a4329cfe3f409773eabcbbbb797dd6ebc3cbf6ffb456fb0f175ec31 ] || fail "wyrmstrike-cli tape-hash"
"${run_env[@]}" "$bin/orbweave-devnet" --help >/dev/null || fail "orbweave-devnet --help"

# The game runs up to its event loop, which writes its UI state file into the data folder.
"${run_env[@]}" "$bin/wyrmstrike" >"$scratch/game.log" 2>&1 &
game=$!
for _ in $(seq 100); do [ -f "$data/wyrmstrike_ui.json" ] && break; sleep 0.2; done
[ -f "$data/wyrmstrike_ui.json" ] || fail "the game wrote no wyrmstrike_ui.json into $data: $(cat "$scratch/game.log")"
kill "$game"
wait "$game" 2>/dev/null

# Connecting without a wallet starts Satchel's window from the same prefix;
# Satchel's deny answers the request.
"${run_env[@]}" "$bin/satchel" deny --timeout 30 >"$scratch/deny.log" 2>&1 &
denier=$!
# (Into a file: the window it starts keeps the same standard output open.)
timeout 60 "${run_env[@]}" "$bin/wyrmstrike-cli" connect >"$scratch/connect.out" 2>"$scratch/connect.log"
out=$(cat "$scratch/connect.out")
[ "$out" = "error: connect denied in Satchel." ] || fail "connect: [$out] $(cat "$scratch/connect.log")"
wait "$denier" || fail "satchel deny: $(cat "$scratch/deny.log")"
window=$(for pid in $(from_package); do [ "$(readlink "/proc/$pid/exe")" = "$bin/satchel" ] && echo "$pid"; done)
[ -n "$window" ] || fail "connect did not start $bin/satchel"

# Nothing was written beside the programs: all of it went to the data folder.
after=$(cd "$root" && find . ! -type d | sed 's|^\./||' | sort)
[ "$after" = "$wanted" ] || fail "the programs wrote into their prefix:
$(diff <(echo "$wanted") <(echo "$after"))"
[ -f "$data/wyrmstrike_ui.json" ] && [ -d "$data/binds" ] || fail "no game data in $data"

[ "$failures" -eq 0 ] && echo "package: all passed"
exit $((failures > 0))
