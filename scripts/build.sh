#!/usr/bin/env bash
# Builds everything: the engine to WebAssembly, then the native tree (engine,
# command-line planner, benchmarks, the interface through cmake/ui.cmake,
# service, desktop host).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

emcmake cmake -S engine -B build-wasm -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node -DHALVORA_WASM=ON \
  -DHALVORA_WERROR=$werror >/dev/null
cmake --build build-wasm

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORA_WERROR=$werror \
  ${HALVORA_CMAKE_ARGS:-} >/dev/null
cmake --build build
