#!/usr/bin/env bash
# The score server's figures on this machine: claims verified a second
# (bench_verify); then over SQLite and over PostgreSQL (a throwaway cluster,
# made as the tests make theirs): GAMES true claims (default 100,000) POSTed
# through the API, the server's memory after them, and GET /api/top under a
# load test by wrk, 10 seconds on 8 connections over the loopback.
#   bench/server/server_figures.sh [BUILD-FOLDER] [GAMES]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
games=${2:-100000}
server=$build/src/server/varlok-server
work=$(mktemp -d)
server_pid=""
pg_bin=""
as_postgres=()

cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2> /dev/null && wait "$server_pid" 2> /dev/null
  [ -n "$pg_bin" ] && "${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -m immediate -w stop > /dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

"$build/bench/server/bench_verify"

# random-777's first game: 44 seconds of play.
python3 -c '
import json, sys
print(json.dumps({"name": "Ann", "score": 6880, "keys": open(sys.argv[1]).read()}))
' tests/replay/random-777.keys > "$work/claim.json"

kib() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$server_pid/status"; }

figures() {
  local store=$1 database=$2
  "$server" --port 0 --rate-limit 1000000000 --database "$database" > "$work/out" 2> "$work/err" &
  server_pid=$!
  for _ in $(seq 100); do grep -q http "$work/out" 2> /dev/null && break; sleep 0.1; done
  local port
  port=$(sed -n 's|.*http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$work/out")
  [ -n "$port" ] || { cat "$work/err" >&2; exit 1; }
  echo "== $store"
  echo "memory at the start: $(kib VmRSS) KiB resident, $(kib RssAnon) KiB of it not the program's files"
  "$build/bench/server/bench_server_fill" "$port" "$games" "$work/claim.json" 3
  echo "memory after $games stored games: $(kib VmRSS) KiB resident, $(kib RssAnon) KiB of it not the program's files;" \
    "at most $(kib VmHWM) KiB"
  wrk -t2 -c8 -d10s --timeout 2s "http://127.0.0.1:$port/api/top" | grep -E 'Requests/sec|Latency|requests in'
  echo "memory after the load test: $(kib VmRSS) KiB resident, $(kib RssAnon) KiB of it not the program's files"
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=""
}

figures SQLite "$work/scores.sqlite"

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2> /dev/null | sort -V | tail -n 1)
if [ -z "$pg_bin" ]; then
  echo "== PostgreSQL is not installed: no figures for it"
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  chown postgres "$work"
  as_postgres=(runuser -u postgres --)
else
  as_postgres=(env)
fi
pg_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${as_postgres[@]}" "$pg_bin/initdb" -D "$work/pg" -U varlok -A trust -E UTF8 --locale=C --no-instructions > /dev/null
"${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
  -o "-p $pg_port -k $work -c listen_addresses=127.0.0.1" start > /dev/null
"$pg_bin/createdb" -h 127.0.0.1 -p "$pg_port" -U varlok varlok
figures PostgreSQL "postgresql://varlok@127.0.0.1:$pg_port/varlok"
