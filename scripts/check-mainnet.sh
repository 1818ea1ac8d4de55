#!/usr/bin/env bash
# The mainnet profile, so that it cannot rot unnoticed. Configuring it without
# the operator's values fails and names them; with values given (the examples
# below: valid in form, never a deployment's) the configuration is compiled in
# build-mainnet/ and its test checks that the programs carry them. Only
# config.cpp reads the profile, so the configuration and its test are all
# that is built: every other file compiles the same in both profiles.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if out=$(cmake -S . -B "$scratch" -G Ninja -DWYRM_PROFILE=mainnet 2>&1); then
  echo "check-mainnet: the mainnet profile configured without the operator's values" >&2
  exit 1
fi
grep -q 'The mainnet profile needs -DWYRM_MAINNET_PLATFORM_HOST=' <<<"$out" || {
  echo "check-mainnet: configuring without the operator's values failed otherwise than by naming them:" >&2
  echo "$out" >&2
  exit 1
}

example=1BoatSLRHtKNngkdXEeobR76b53LETtpyT
cmake --preset mainnet >/dev/null \
  -DWYRM_MAINNET_PLATFORM_HOST=arcade.example.org -DWYRM_MAINNET_PLATFORM_ADDRESS=192.0.2.7 \
  -DWYRM_MAINNET_HOUSE_ADDRESS=$example -DWYRM_MAINNET_POT_ADDRESS=$example \
  -DWYRM_MAINNET_ORACLE_ADDRESS=$example -DWYRM_MAINNET_REPORT_FEE_ADDRESS=$example \
  -DWYRM_MAINNET_REPORT_ORACLE_ADDRESS=$example
cmake --build --preset mainnet --target unit_config -j "$(nproc)" >/dev/null
build-mainnet/bin/unit_config --gtest_brief=1
echo "check-mainnet: the mainnet profile builds and carries its values"
