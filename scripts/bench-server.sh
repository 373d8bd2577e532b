#!/usr/bin/env bash
# Load benchmark of the account service (not a test): wrk against
# GET /api/dive-plans and POST /api/dive-plans with a signed-in token, at 64
# connections, on SQLite and on PostgreSQL. Prints requests/second and p99.
#
#   bash scripts/bench-server.sh            # both databases
#   BACKENDS=sqlite bash scripts/bench-server.sh
#
# Needs a built build/bin/halvora-server (or HALVORA_SERVER=path), wrk and
# curl. Without HALVORA_TEST_PG a throw-away PostgreSQL is started (as root).
# SERVER_ARGS adds options to the server (e.g. "--db-pool 64").
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SERVER=${HALVORA_SERVER:-$ROOT/build/bin/halvora-server}
BACKENDS=${BACKENDS:-"sqlite postgresql"}
DURATION=${DURATION:-10s}
CONNECTIONS=${CONNECTIONS:-64}
THREADS=${THREADS:-2}
PORT=${PORT:-18490}
WORK=$(mktemp -d)
SERVER_PID=
STARTED_PG=

cleanup() {
  [[ -n $SERVER_PID ]] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
  [[ -n $STARTED_PG ]] && halvora_pg_stop
  rm -rf "$WORK"
}
trap cleanup EXIT

json() { python3 -c "import json,sys; print(json.load(sys.stdin)$1)"; }

start_server() {  # storage args...
  # shellcheck disable=SC2086
  "$SERVER" --listen 127.0.0.1:$PORT --data "$WORK/data-$1" "${@:2}" ${SERVER_ARGS:-} >"$WORK/server-$1.log" 2>&1 &
  SERVER_PID=$!
  for _ in $(seq 100); do curl -sf http://127.0.0.1:$PORT/api/health >/dev/null && return; sleep 0.05; done
  echo "server did not start"; cat "$WORK/server-$1.log"; exit 1
}

stop_server() { kill "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=; }

sign_in() {  # backend → token
  local base=http://127.0.0.1:$PORT/api email="bench@example.com"
  curl -sf -X POST $base/auth/signup -H 'Content-Type: application/json' \
    -d "{\"email\":\"$email\",\"name\":\"Bench Diver\",\"password\":\"bench password\"}" >/dev/null
  local code
  code=$(grep -ohE '^    [0-9]{6}' "$WORK/data-$1"/mail/*.eml | tail -1 | tr -d ' \r')
  curl -sf -X POST $base/auth/verify-email -H 'Content-Type: application/json' \
    -d "{\"email\":\"$email\",\"code\":\"$code\"}" | json '["token"]'
}

PLAN=$(cat <<'JSON'
{"name":"Bench plan","folder_id":null,"max_depth":40,"bottom_time":20,
 "environment":{"water_type":"salt","altitude":0},
 "diver_profile":{"sac_rate":20,"deco_sac_rate":15,"gf_low":30,"gf_high":70,"active_ppo2":1.4,"deco_ppo2":1.6,
   "descent_speed":18,"ascent_speed":9,"ascent_speed_between_deco_stops":3,"last_stop_depth":3,"deco_stops_distance":3,
   "gas_switch_duration":1,"switch_deco_gas_on_mod":true,"switch_deco_gas_at_first_stop":false,
   "round_stops_to_minutes":true,"descent_included_in_bottom_time":false,"use_imperial":false,
   "emergency_analysis_enabled":true,"emergency_stress_factor":2},
 "tanks":[{"name":"Back gas","gas":{"name":"Air","o2":21,"he":0,"is_bottom_gas":true,"is_deco_gas":false},
   "volume":12,"start_pressure":232,"reserve_pressure":50}],
 "deco_stops":[{"depth":6,"duration":3,"gas_name":"Air","run_time":30}],
 "segments":[{"type":"descent","start_depth":0,"end_depth":40,"duration":2.2,"run_time":2.2,"gas_name":"Air","avg_depth":20}],
 "gas_switches":[],"tank_consumption":[{"tank_name":"Back gas","gas_used":1800,"remaining_pressure":984,"percent_used":64.7}],
 "total_gas_used":1800,"cns_oxygen_percent":12,"otu_units":30,"max_bottom_ppo2":1.05,"max_deco_ppo2":0,"max_end":40,
 "total_runtime":42.5,"total_deco_time":12,"total_bottom_time":20,"avg_depth":24.1,
 "final_tissue_state":{"n2":[1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],"he":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]},
 "circuit_type":"open"}
JSON
)

cat >"$WORK/post.lua" <<LUA
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/json"
wrk.body = [[$(echo "$PLAN" | tr -d '\n')]]
LUA

summary() {  # label wrk-output
  local rps p99
  rps=$(grep -E '^Requests/sec' "$2" | awk '{print $2}')
  p99=$(grep -E '^ +99%' "$2" | awk '{print $2}')
  printf '%-34s %10s req/s   p99 %s\n' "$1" "$rps" "$p99"
}

run_backend() {
  local backend=$1; shift
  start_server "$backend" "$@"
  local token
  token=$(sign_in "$backend")
  # Twenty stored plans make the list a realistic size.
  for _ in $(seq 20); do
    curl -sf -X POST http://127.0.0.1:$PORT/api/dive-plans -H "Authorization: Bearer $token" \
      -H 'Content-Type: application/json' -d "$PLAN" >/dev/null
  done
  wrk -t$THREADS -c$CONNECTIONS -d$DURATION --latency -H "Authorization: Bearer $token" \
    http://127.0.0.1:$PORT/api/dive-plans >"$WORK/get-$backend.txt"
  wrk -t$THREADS -c$CONNECTIONS -d$DURATION --latency -H "Authorization: Bearer $token" -s "$WORK/post.lua" \
    http://127.0.0.1:$PORT/api/dive-plans >"$WORK/post-$backend.txt"
  stop_server
  summary "$backend GET /api/dive-plans" "$WORK/get-$backend.txt"
  summary "$backend POST /api/dive-plans" "$WORK/post-$backend.txt"
  if grep -q 'Non-2xx' "$WORK/get-$backend.txt" "$WORK/post-$backend.txt"; then
    echo "  (some answers were not 2xx:)"; grep -h 'Non-2xx' "$WORK/get-$backend.txt" "$WORK/post-$backend.txt"
  fi
}

echo "halvora-server load: $CONNECTIONS connections, $THREADS wrk threads, $DURATION each"
for backend in $BACKENDS; do
  case $backend in
    sqlite) run_backend sqlite ;;
    postgresql)
      if [[ -z ${HALVORA_TEST_PG:-} ]]; then
        source "$ROOT/scripts/test-postgres.sh"
        STARTED_PG=1
      fi
      db="halvora_bench_$$"
      PGOPTIONS="-c client_min_messages=warning" psql "$HALVORA_TEST_PG" -qc "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db" >/dev/null
      run_backend postgresql --database "${HALVORA_TEST_PG%/*}/$db"
      PGOPTIONS="-c client_min_messages=warning" psql "$HALVORA_TEST_PG" -qc "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null
      ;;
  esac
done
