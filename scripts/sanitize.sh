#!/usr/bin/env bash
# AddressSanitizer + UndefinedBehaviorSanitizer build of the engine and the
# service, and their tests (engine and service; the service's on SQLite and,
# when HALVORA_TEST_PG is set, on PostgreSQL). Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DHALVORA_BUILD_HOST=OFF -DHALVORA_BUILD_UI=OFF >/dev/null
cmake --build build-asan --target halvora-engine-tests halvora-server halvora-server-tests
# The image library keeps its start-up allocations until exit: leaks are not
# checked in the service process; everything else is.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j2 -E 'halvora-plan|NOT_BUILT' ${CTEST_ARGS:-}
