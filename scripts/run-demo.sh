#!/usr/bin/env bash
# Installs what is missing, builds the console (with the log transfer program it starts) and the monitoring server
# stand-in (nothing else), starts the stand-in on 127.0.0.1 with its demo data and a log folder under the user's
# data folder, waits until it listens, and starts the console against it. Log in
# as admin with an empty password (server address 127.0.0.1). The console's window closes to the tray, whose
# menu entry 退出 ends it; on a desktop without a tray, closing the window ends it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release
# Only the programs and their libraries; the tests and benchmarks are built by scripts/test.sh.
cmake --build --preset release -j "$(nproc)" --target LanwardenClient lanwarden-server
bin=build/release
log=$(mktemp)
# The stand-in writes its last seven days of demo logs there at every start.
server_logs="${XDG_DATA_HOME:-$HOME/.local/share}/lanwarden/server-logs"
"$bin/sim/lanwarden-server" --listen 127.0.0.1 --demo --log-path "$server_logs" >"$log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 100); do
  grep -q "commands on" "$log" && break
  if ! kill -0 "$server" 2>/dev/null; then
    cat "$log" >&2
    echo "The server stand-in did not start (are ports 8082, 8083 and 8084 free?)." >&2
    exit 1
  fi
  sleep 0.1
done
head -n 2 "$log"
"$bin/app/LanwardenClient"
