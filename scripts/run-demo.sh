#!/usr/bin/env bash
# Installs what is missing, builds, starts the monitoring server stand-in on 127.0.0.1 with its demo data,
# and starts the console against it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
bin=build/release
if [ ! -x "$bin/sim/lanwarden-server" ] || [ ! -x "$bin/console/LanwardenClient" ]; then
  echo "The console and the server stand-in are not built yet; nothing to start." >&2
  exit 1
fi
"$bin/sim/lanwarden-server" --listen 127.0.0.1 --demo &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
"$bin/console/LanwardenClient"
