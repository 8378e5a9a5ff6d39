#!/usr/bin/env bash
# The throughput figures of bench/net_load.sh for each store, side by side: first on a SQLite
# file, then on a throwaway PostgreSQL server (initdb into a temporary folder, PostgreSQL's
# default and durable settings, on a free loopback port, as the nobody user when run as root).
# Needs what net_load.sh needs and PostgreSQL's server (scripts/deps).
# Usage: bench/store_load.sh [build dir, default build/release] [sqlite|postgres|both] [net_load flags]
#   (e.g. --players 1 or --duration 5, passed on to bench/net_load.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
STORES=${2:-both}
shift $(($# < 2 ? $# : 2))
PG_BIN=${PINTU_PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}
case "$STORES" in sqlite | postgres | both) ;; *) echo "store_load: stores are sqlite, postgres or both" >&2; exit 2 ;; esac

work=$(mktemp -d)
chmod 755 "$work"
pg_data=""
as_pg() { if [ "$(id -u)" -eq 0 ]; then runuser -u nobody -- "$@"; else "$@"; fi; }
cleanup() {
  if [ -n "$pg_data" ]; then as_pg "$PG_BIN/pg_ctl" -D "$pg_data" -m fast -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ "$STORES" != postgres ]; then
  echo "#### SQLite"
  bench/net_load.sh "$BUILD" --skip-idle "$@"
fi
if [ "$STORES" != sqlite ]; then
  [ -x "$PG_BIN/initdb" ] || { echo "store_load: no PostgreSQL server (scripts/deps)" >&2; exit 1; }
  mkdir -p "$work/pg"
  if [ "$(id -u)" -eq 0 ]; then chown nobody "$work/pg"; fi
  pg_data="$work/pg/data"
  as_pg "$PG_BIN/initdb" -D "$pg_data" -U pintu -A trust -E UTF8 --locale=C >/dev/null
  pg_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
  as_pg "$PG_BIN/pg_ctl" -D "$pg_data" -l "$work/pg/log" -w \
    -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $work/pg -c max_connections=200" start >/dev/null
  as_pg "$PG_BIN/psql" -q -h 127.0.0.1 -p "$pg_port" -U pintu -d postgres -c 'CREATE DATABASE game'
  echo "#### PostgreSQL"
  PG_PID=$(head -1 "$pg_data/postmaster.pid") \
    bench/net_load.sh "$BUILD" --skip-idle --db "postgresql://pintu@127.0.0.1:$pg_port/game" "$@"
fi
