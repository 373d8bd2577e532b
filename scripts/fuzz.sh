#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for a bounded time on its
# committed seed corpus. New inputs go to a scratch folder, not the repo; a
# crash leaves its input in build-fuzz/crashes/ and fails the run (add it to
# the corpus once fixed).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# libFuzzer comes with Debian's clang and its run-time libraries.
if ! dpkg -s clang libclang-rt-14-dev >/dev/null 2>&1; then
  apt-get update -qq && apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
fi
seconds=${HALVORA_FUZZ_SECONDS:-60}
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DHALVORA_FUZZ=ON -DHALVORA_BUILD_HOST=OFF -DHALVORA_BUILD_UI=OFF -DBUILD_TESTING=OFF >/dev/null
targets=(plan:engine/fuzz/corpus/plan successive:engine/fuzz/corpus/successive api:engine/fuzz/corpus/api
         request:server/fuzz/corpus/request)
cmake --build build-fuzz --target halvora-fuzz-plan halvora-fuzz-successive halvora-fuzz-api halvora-fuzz-request
mkdir -p build-fuzz/crashes
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for t in "${targets[@]}"; do
  name=${t%%:*}
  seeds=${t#*:}
  scratch=$(mktemp -d)
  echo "fuzz: $name for ${seconds}s"
  build-fuzz/bin/halvora-fuzz-$name -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/$name- "$scratch" "$seeds" 2>&1 | tail -n 12
  status=${PIPESTATUS[0]}
  rm -rf "$scratch"
  if [ "$status" -ne 0 ]; then
    echo "fuzz: $name found a failure (input in build-fuzz/crashes/)" >&2
    exit 1
  fi
done
