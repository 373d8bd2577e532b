#!/usr/bin/env bash
# The engine's and the service's tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) and run: the service's on SQLite and,
# when HALVORA_TEST_PG is set, on PostgreSQL. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitized-build.sh
sanitized_build halvora-engine-tests halvora-server halvora-server-tests
# The image library keeps its start-up allocations until exit: leaks are not
# checked in the service process; everything else is.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The command-line planner and the packages have their own tests in the
# main build.
ctest --test-dir build-sanitize --output-on-failure -j2 -E '^halvora-plan|_NOT_BUILT$|^packages\.' ${CTEST_ARGS:-}
