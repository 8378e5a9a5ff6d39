#!/usr/bin/env bash
# Load figures of the game server with wrk on loopback: 10 s of "addadcount" at 32 connections
# (each request decrypted, read, credited in SQLite and answered encrypted), then the same for the
# static GET /version.json. Needs wrk, curl, openssl and python3.
# Usage: bench/net_load.sh [build dir, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
command -v wrk >/dev/null || { echo "net_load: wrk is not installed (scripts/deps)" >&2; exit 1; }
[ -x "$BUILD/server/pintu-server" ] || { echo "net_load: build $BUILD/server/pintu-server first" >&2; exit 1; }
work=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
port=$((20000 + RANDOM % 20000))
"$BUILD/server/pintu-server" --port "$port" --db "$work/load.sqlite3" --tables assets/Config 2>"$work/server.log" &
server_pid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 50); do curl -sf "$base/version.json" >/dev/null && break; sleep 0.1; done

hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
enc() { printf '%s' "$2" | openssl enc -aes-128-ecb -K "$(hex "$1")" -base64 -A; }
dec() { printf '%s' "$2" | openssl enc -d -aes-128-ecb -K "$(hex "$1")" -base64 -A; }
key=${PINTU_SERVER_KEY:-d5c39fa26e7b4c18}
answer=$(curl -sf -X POST -H 'Content-Type: application/json;charset=utf-8' -H 'token;' \
  --data-binary "$(enc "$key" '{"playerId":"load-player","gameId":"bench"}')" "$base/connect")
session=$(dec "$key" "$answer" | python3 -c 'import json,sys; m=json.loads(json.load(sys.stdin)["msg"]); print(m["token"], m["signKey"])')
read -r token sign <<<"$session"
body=$(enc "$sign" '{"adType":1,"aAdInfo":{"a_networkFirmId":8,"a_adSourceId":"src","a_showId":"bench-show","a_ecpm":"12.5"}}')
cat >"$work/addadcount.lua" <<LUA
wrk.method = "POST"
wrk.body = "$body"
wrk.headers["Content-Type"] = "application/json;charset=utf-8"
wrk.headers["token"] = "$token"
LUA
echo "== addadcount"
wrk -t2 -c32 -d10s --latency -s "$work/addadcount.lua" "$base/addadcount"
echo "== version.json"
wrk -t2 -c32 -d10s --latency "$base/version.json"
coins=$(dec "$sign" "$(curl -sf -X POST -H "token: $token" -H 'url: syncadcount' --data-binary '' "$base/")")
echo "== figures after the run: $coins"
kill "$server_pid"
wait "$server_pid" || true
server_pid=""
grep -v "listening" "$work/server.log" || true
