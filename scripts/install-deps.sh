#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and plays with.
# Idempotent: does nothing (and needs no network) when everything is present.
# Run as root, or as a user with sudo.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev clang-format
  # libraries
  libssl-dev libcurl4-openssl-dev nlohmann-json3-dev
  qt6-base-dev qt6-image-formats-plugins libgl-dev fonts-dejavu-core fonts-dejavu-extra
  libfluidsynth-dev timgm6mb-soundfont
  libcpp-httplib-dev libsecp256k1-dev libsqlite3-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils openbox
  # make play and the end-to-end test talk to the devnet and read its JSON
  curl jq
  # the payout tests play in one week and pay in the next
  faketime
  # make package and its test: the package's dependencies, its menu entries and metadata checked
  dpkg-dev file desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$p")
done

# Node.js (with npm) drives the interop tests; any Node.js 18 or later will do.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "install-deps: run as root or install sudo" >&2; exit 1; }
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
