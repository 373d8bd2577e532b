#!/usr/bin/env bash
# Sets up, builds and runs every test (ctest runs them all, including the
# interface's unit and browser tests and the service tests on SQLite and on a
# PostgreSQL server started here for the run), then the engine's and the
# service's tests again under AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/sanitize.sh; HALVORA_SANITIZE=0 skips) and a bounded run of every
# fuzzing target on the same build (scripts/fuzz.sh; HALVORA_FUZZ_SECONDS
# each, default 60, 0 skips).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh

pg_stop=:
if [ -x /usr/lib/postgresql/15/bin/pg_ctl ] && [ -z "${HALVORA_TEST_PG:-}" ]; then
  source scripts/test-postgres.sh
  pg_stop=halvora_pg_stop
fi
trap '$pg_stop' EXIT

ctest --test-dir build --output-on-failure -j2 ${CTEST_ARGS:-}
[ "${HALVORA_SANITIZE:-1}" = 0 ] || bash scripts/sanitize.sh
[ "${HALVORA_FUZZ_SECONDS:-60}" = 0 ] || bash scripts/fuzz.sh
