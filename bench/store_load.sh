#!/usr/bin/env bash
# "addadcount" against GET /version.json on the same server, with wrk on loopback, for each store:
# a SQLite file and a throwaway PostgreSQL server (initdb into a temporary folder, default
# durability settings, as the nobody user when run as root). Each run is 10 s at 32 and then at
# 512 connections; after the SQLite runs the size of its write-ahead log is shown.
# Needs wrk, curl, openssl, python3 and PostgreSQL's server (scripts/deps).
# PLAYERS=N spreads the credits over N players (default 1: every request credits the same row).
# Usage: bench/store_load.sh [build dir, default build/release] [sqlite|postgres|both]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
STORES=${2:-both}
SECONDS_PER_RUN=${SECONDS_PER_RUN:-10}
command -v wrk >/dev/null || { echo "store_load: wrk is not installed (scripts/deps)" >&2; exit 1; }
[ -x "$BUILD/server/pintu-server" ] || { echo "store_load: build $BUILD/server/pintu-server first" >&2; exit 1; }
PG_BIN=${PINTU_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}

work=$(mktemp -d)
chmod 755 "$work"
server_pid=""
pg_data=""
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "$pg_data" ] && as_pg "$PG_BIN/pg_ctl" -D "$pg_data" -m fast -w stop >/dev/null 2>&1
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
enc() { printf '%s' "$2" | openssl enc -aes-128-ecb -K "$(hex "$1")" -base64 -A; }
dec() { printf '%s' "$2" | openssl enc -d -aes-128-ecb -K "$(hex "$1")" -base64 -A; }
key=${PINTU_SERVER_KEY:-d5c39fa26e7b4c18}

start_postgres() {
  [ -x "$PG_BIN/initdb" ] || { echo "store_load: no PostgreSQL server (scripts/deps)" >&2; exit 1; }
  mkdir -p "$work/pg"
  [ "$(id -u)" -eq 0 ] && chown nobody "$work/pg"
  pg_data="$work/pg/data"
  as_pg "$PG_BIN/initdb" -D "$pg_data" -U pintu -A trust -E UTF8 --locale=C >/dev/null
  pg_port=$(free_port)
  as_pg "$PG_BIN/pg_ctl" -D "$pg_data" -l "$work/pg/log" -w \
    -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $work/pg -c max_connections=200" start >/dev/null
  as_pg "$PG_BIN/psql" -q -h 127.0.0.1 -p "$pg_port" -U pintu -d postgres -c 'CREATE DATABASE game'
  pg_uri="postgresql://pintu@127.0.0.1:$pg_port/game"
}

# wrk's figures as one line: requests/s, p99, errors.
summary() {
  python3 - "$1" <<'PY'
import re, sys
t = open(sys.argv[1]).read()
rps = re.search(r"Requests/sec:\s+([\d.]+)", t).group(1)
p99 = re.search(r"\s99%\s+(\S+)", t).group(1)
sock = re.search(r"Socket errors: (.*)", t)
non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", t)
err = (sock.group(1) if sock else "none") + (f", non-2xx {non2xx.group(1)}" if non2xx else "")
print(f"{rps} req/s, p99 {p99}, errors: {err}")
PY
}

run_store() {
  local store=$1 db=$2
  local port
  port=$(free_port)
  "$BUILD/server/pintu-server" --port "$port" --db "$db" --tables assets/Config 2>"$work/server-$store.log" &
  server_pid=$!
  local base="http://127.0.0.1:$port"
  for _ in $(seq 100); do curl -sf "$base/version.json" >/dev/null && break; sleep 0.1; done
  # PLAYERS sessions, each request from the next one in turn (1: every request credits one row).
  local answer session token sign body
  echo "requests = {" >"$work/addadcount.lua"
  for i in $(seq "${PLAYERS:-1}"); do
    answer=$(curl -sf -X POST -H 'Content-Type: application/json;charset=utf-8' -H 'token;' \
      --data-binary "$(enc "$key" "{\"playerId\":\"load-player-$i\",\"gameId\":\"bench\"}")" "$base/connect")
    session=$(dec "$key" "$answer" | python3 -c 'import json,sys; m=json.loads(json.load(sys.stdin)["msg"]); print(m["token"], m["signKey"])')
    read -r token sign <<<"$session"
    body=$(enc "$sign" '{"adType":1,"aAdInfo":{"a_networkFirmId":8,"a_adSourceId":"src","a_showId":"bench-show","a_ecpm":"12.5"}}')
    echo "  wrk.format(\"POST\", \"/addadcount\", {[\"Content-Type\"] = \"application/json;charset=utf-8\", token = \"$token\"}, \"$body\")," >>"$work/addadcount.lua"
  done
  cat >>"$work/addadcount.lua" <<'LUA'
}
n = 0
request = function()
  n = n + 1
  return requests[(n % #requests) + 1]
end
LUA
  for c in 32 512; do
    local t=$((c < 8 ? c : 8))
    wrk -t"$t" -c"$c" -d"${SECONDS_PER_RUN}s" --timeout 5s --latency -s "$work/addadcount.lua" "$base/" >"$work/add.txt"
    wrk -t"$t" -c"$c" -d"${SECONDS_PER_RUN}s" --timeout 5s --latency "$base/version.json" >"$work/ver.txt"
    local add ver
    add=$(grep -oP 'Requests/sec:\s+\K[\d.]+' "$work/add.txt")
    ver=$(grep -oP 'Requests/sec:\s+\K[\d.]+' "$work/ver.txt")
    echo "== $store, $c connections: addadcount / version.json = $(python3 -c "print(f'{$add/$ver:.2f}')")"
    echo "   addadcount:   $(summary "$work/add.txt")"
    echo "   version.json: $(summary "$work/ver.txt")"
    if [ "$store" = sqlite ]; then
      echo "   write-ahead log: $(stat -c %s "$db-wal" 2>/dev/null || echo 0) bytes"
    fi
  done
  local coins
  coins=$(dec "$sign" "$(curl -sf -X POST -H "token: $token" -H 'url: syncadcount' --data-binary '' "$base/")")
  echo "   figures of the last player after the runs: $coins"
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=""
  grep -v "listening" "$work/server-$store.log" | sort | uniq -c | sort -rn | head -5 || true
}

case "$STORES" in
  sqlite | both) run_store sqlite "$work/load.sqlite3" ;;&
  postgres | both)
    start_postgres
    run_store postgres "$pg_uri"
    ;;
  sqlite) ;;
  *) echo "store_load: stores are sqlite, postgres or both" >&2; exit 2 ;;
esac
