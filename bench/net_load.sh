#!/usr/bin/env bash
# Load figures of the game server on loopback, side by side in one run:
#  1. wrk, 10 s each: "addadcount" (decrypted, read, credited in the store, answered encrypted) and
#     the static GET /version.json on the same server, at 32 and at 512 connections; requests per
#     second, the ratio, p99, errors and time-outs; the SQLite write-ahead log after the run.
#     The credits come from many players, as a game's do: PLAYERS sessions are opened first and
#     each wrk thread sends its requests round the tokens of its share of them.
#  2. bench/net_idle.py: 10,000 idle keep-alive connections and 200 sending headers a byte a
#     second; fresh GET /version.json and "connect" latencies, the server's RSS and threads, and
#     when the slow ones were closed by the header time-out.
# Needs wrk, curl, openssl and python3.
# Usage: bench/net_load.sh [build dir, default build/release] [--db FILE|URI] [--skip-idle]
#   --db       the store: a SQLite file (default: a fresh one in a temporary folder) or whatever
#              else pintu-server's --db takes (a postgresql:// URI where the server has that store)
#   --duration seconds of each wrk run (default 10)
#   --players  players the credits are spread over (default 512, one per connection of the larger
#              run; 1 puts every credit on one player's row)
# SERVER_FLAGS adds flags to pintu-server (e.g. SERVER_FLAGS="--threads 2 --workers 64").
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=build/release
DB=""
DURATION=10
PLAYERS=512
SKIP_IDLE=0
while [ $# -gt 0 ]; do
  case "$1" in
    --db) DB=$2; shift 2 ;;
    --duration) DURATION=$2; shift 2 ;;
    --players) PLAYERS=$2; shift 2 ;;
    --skip-idle) SKIP_IDLE=1; shift ;;
    *) BUILD=$1; shift ;;
  esac
done
command -v wrk >/dev/null || { echo "net_load: wrk is not installed (scripts/deps)" >&2; exit 1; }
[ -x "$BUILD/server/pintu-server" ] || { echo "net_load: build $BUILD/server/pintu-server first" >&2; exit 1; }
# 10,200 connections on each side of loopback.
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
[ "$(ulimit -n)" -ge 10400 ] || echo "net_load: only $(ulimit -n) descriptors; the idle figure needs 10,400" >&2
work=$(mktemp -d)
server_pid=""
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
sqlite=0
if [ -z "$DB" ]; then DB="$work/load.sqlite3"; sqlite=1; fi
case "$DB" in postgres://* | postgresql://*) store=postgresql ;; *) store=sqlite; sqlite=1 ;; esac

hex() { printf '%s' "$1" | od -An -tx1 | tr -d ' \n'; }
enc() { printf '%s' "$2" | openssl enc -aes-128-ecb -K "$(hex "$1")" -base64 -A; }
dec() { printf '%s' "$2" | openssl enc -d -aes-128-ecb -K "$(hex "$1")" -base64 -A; }
key=${PINTU_SERVER_KEY:-d5c39fa26e7b4c18}

start_server() {  # extra flags...
  port=$((20000 + RANDOM % 20000))
  "$BUILD/server/pintu-server" --port "$port" --db "$DB" --tables assets/Config ${SERVER_FLAGS:-} "$@" \
    2>"$work/server.log" &
  server_pid=$!
  base="http://127.0.0.1:$port"
  for _ in $(seq 100); do curl -sf "$base/version.json" >/dev/null && return; sleep 0.1; done
  echo "net_load: the server did not start" >&2
  cat "$work/server.log" >&2
  exit 1
}
stop_server() {
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=""
}
connect_body=$(enc "$key" '{"playerId":"load-player","gameId":"bench"}')

# Processor time (clock ticks) of the server, and of the PostgreSQL server's processes when
# PG_PID names its postmaster (bench/store_load.sh does).
ticks() { awk '{t += $14 + $15} END {print t + 0}' "/proc/$1/stat" $(for c in $(pgrep -P "$1" 2>/dev/null); do echo "/proc/$c/stat"; done) 2>/dev/null || echo 0; }
# wrk's summary as: requests/s p99 errors (socket errors, time-outs and non-2xx answers together)
# cpu (the server's processor seconds per second of the run) [the database's]
run_wrk() {  # connections url [script]
  local out s0 s1 d0 d1 hz
  hz=$(getconf CLK_TCK)
  s0=$(awk '{print $14 + $15}' "/proc/$server_pid/stat")
  d0=$([ -n "${PG_PID:-}" ] && ticks "$PG_PID" || echo 0)
  out=$(wrk -t4 -c"$1" -d"${DURATION}s" --timeout 5s --latency ${3:+-s "$3"} "$2")
  s1=$(awk '{print $14 + $15}' "/proc/$server_pid/stat")
  d1=$([ -n "${PG_PID:-}" ] && ticks "$PG_PID" || echo 0)
  echo "$out" >>"$work/wrk.txt"
  local rps p99 errors cpu
  rps=$(awk '/^Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Socket errors/ {gsub(",", ""); n += $4 + $6 + $8 + $10} /Non-2xx/ {n += $NF} END {print n + 0}' <<<"$out")
  cpu=$(python3 -c "print(f'{($s1 - $s0) / $hz / $DURATION:.1f}' + ('' if not '${PG_PID:-}' else f'+{($d1 - $d0) / $hz / $DURATION:.1f}'))")
  echo "$rps $p99 $errors $cpu"
}

echo "== throughput ($store store, $PLAYERS players, wrk -t4, ${DURATION} s each)"
start_server
# One line per player: its token, its "addadcount" body and its payload key.
open_player() {  # number
  local answer session token sign
  answer=$(curl -sf -X POST -H 'Content-Type: application/json;charset=utf-8' -H 'token;' \
    --data-binary "$(enc "$key" "{\"playerId\":\"load-$run-$1\",\"gameId\":\"bench\"}")" "$base/connect")
  session=$(dec "$key" "$answer" | python3 -c 'import json,sys; m=json.loads(json.load(sys.stdin)["msg"]); print(m["token"], m["signKey"])')
  read -r token sign <<<"$session"
  echo "$token $(enc "$sign" '{"adType":1,"aAdInfo":{"a_networkFirmId":8,"a_adSourceId":"src","a_showId":"bench-show","a_ecpm":"12.5"}}') $sign"
}
export -f open_player hex enc dec
run=$(date +%s)  # players of this run only, should the database hold earlier runs
export key base run
seq "$PLAYERS" | xargs -P 8 -I{} bash -c 'open_player {}' >"$work/players.txt"
[ "$(wc -l <"$work/players.txt")" -eq "$PLAYERS" ] || { echo "net_load: could not open $PLAYERS sessions" >&2; exit 1; }
cat >"$work/addadcount.lua" <<LUA
-- Thread n of wrk's threads takes every n-th player and sends round their requests.
local threads = 0
function setup(thread)
  thread:set("index", threads)
  threads = threads + 1
  thread:set("count", 4)
end
local requests = {}
local next = 0
function init(args)
  local i = 0
  for line in io.lines("$work/players.txt") do
    if i % count == index then
      local token, body = line:match("^(%S+) (%S+)")
      requests[#requests + 1] = wrk.format("POST", "/addadcount",
        {["Content-Type"] = "application/json;charset=utf-8", ["token"] = token, ["Host"] = wrk.host}, body)
    end
    i = i + 1
  end
  -- fewer players than threads: a thread shares one
  if #requests == 0 then
    local token, body = io.lines("$work/players.txt")():match("^(%S+) (%S+)")
    requests[1] = wrk.format("POST", "/addadcount",
      {["Content-Type"] = "application/json;charset=utf-8", ["token"] = token, ["Host"] = wrk.host}, body)
  end
end
function request()
  next = next % #requests + 1
  return requests[next]
end
LUA
echo "load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
# cpu: processor seconds per second of the run, the server's (+ PostgreSQL's)
printf '%-12s %-14s %10s %9s %7s %8s %9s\n' connections request "req/s" p99 errors ratio cpu
for c in 32 512; do
  read -r ad_rps ad_p99 ad_err ad_cpu <<<"$(run_wrk "$c" "$base/addadcount" "$work/addadcount.lua")"
  read -r v_rps v_p99 v_err v_cpu <<<"$(run_wrk "$c" "$base/version.json")"
  ratio=$(python3 -c "print(f'{$ad_rps / $v_rps:.2f}')")
  printf '%-12s %-14s %10s %9s %7s %8s %9s\n' "$c" addadcount "$ad_rps" "$ad_p99" "$ad_err" "$ratio" "$ad_cpu"
  printf '%-12s %-14s %10s %9s %7s %8s %9s\n' "$c" version.json "$v_rps" "$v_p99" "$v_err" "" "$v_cpu"
done
echo "load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
# Every answered credit is stored: the players' counts add up to what wrk was answered (and at
# most one more per connection, for the requests cut off at the end of a run).
stored=$(python3 - "$base" "$work/players.txt" <<'PY'
import concurrent.futures, json, subprocess, sys, urllib.request
base, players = sys.argv[1], [line.split() for line in open(sys.argv[2])]
def count(player):
    token, _, key = player
    req = urllib.request.Request(base + "/", data=b"", headers={"token": token, "url": "syncadcount"})
    body = urllib.request.urlopen(req, timeout=10).read()
    plain = subprocess.run(["openssl", "enc", "-d", "-aes-128-ecb", "-K", key.encode().hex(), "-base64", "-A"],
                           input=body, capture_output=True, check=True).stdout
    return json.loads(json.loads(plain)["msg"])["adCount"]
with concurrent.futures.ThreadPoolExecutor(8) as pool:
    print(sum(pool.map(count, players)))
PY
)
answered=$(sed -n 's/^ *\([0-9]*\) requests in.*/\1/p' "$work/wrk.txt" | awk 'NR % 2 == 1 {s += $1} END {print s + 0}')
echo "credits answered to wrk: $answered, stored: $stored"
if [ "$sqlite" = 1 ] && [ -f "$DB-wal" ]; then
  echo "write-ahead log after the runs: $(du -m "$DB-wal" | cut -f1) MB"
fi
stop_server
grep -v -e "listening" -e " access " "$work/server.log" || true

if [ "$SKIP_IDLE" = 0 ]; then
  echo "== 10,000 idle connections and 200 slow ones"
  # Idle keep-alive connections are held for the measurement; the header time-out stays 10 s.
  start_server --keep-alive 120 --max-connections 16000
  python3 bench/net_idle.py 127.0.0.1 "$port" "$server_pid" "$connect_body" 10000 200 10 || true
  stop_server
fi
