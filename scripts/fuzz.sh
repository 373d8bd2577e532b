#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer; the build scripts/sanitize.sh uses) and runs
# each for a bounded time on its committed seed corpus. New inputs go to a
# scratch folder, not the repo; a crash leaves its input in
# build-sanitize/crashes/ and fails the run (add it to the corpus once fixed).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/sanitized-build.sh
seconds=${HALVORA_FUZZ_SECONDS:-60}
targets=(plan:engine/fuzz/corpus/plan successive:engine/fuzz/corpus/successive api:engine/fuzz/corpus/api
         request:server/fuzz/corpus/request)
sanitized_build halvora-fuzz-plan halvora-fuzz-successive halvora-fuzz-api halvora-fuzz-request
mkdir -p build-sanitize/crashes
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  name=${t%%:*}
  seeds=${t#*:}
  scratch=$(mktemp -d)
  echo "fuzz: $name for ${seconds}s"
  build-sanitize/bin/halvora-fuzz-$name -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix=build-sanitize/crashes/$name- "$scratch" "$seeds" 2>&1 | tail -n 12
  status=${PIPESTATUS[0]}
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name found a failure (input in build-sanitize/crashes/)" >&2
    exit 1
  fi
done
