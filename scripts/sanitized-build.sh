# Sourced by sanitize.sh and fuzz.sh: one clang build (build-sanitize) with
# AddressSanitizer and UndefinedBehaviorSanitizer, instrumented for libFuzzer
# too, so the tests and the fuzzing targets share every object file.
#   sanitized_build <target>...
sanitized_build() {
  if ! dpkg -s clang libclang-rt-14-dev >/dev/null 2>&1; then
    apt-get update -qq && apt-get install -y -qq clang libclang-rt-14-dev >/dev/null
  fi
  local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -gline-tables-only"
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DHALVORA_FUZZ=ON -DHALVORA_BUILD_HOST=OFF -DHALVORA_BUILD_UI=OFF >/dev/null
  cmake --build build-sanitize --target "$@"
}
