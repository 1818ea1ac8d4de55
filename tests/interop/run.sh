#!/usr/bin/env bash
# The interop suite: installs the pinned npm packages when the lock file is
# newer than what is installed, then runs every *.test.mjs here with the
# build's programs in WYRM_BIN.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WYRM_BIN=${1:?usage: run.sh BUILD_BIN_DIR}
cd "$here"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
exec node --test ./*.test.mjs
