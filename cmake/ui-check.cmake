# Fails the interface build early, with the fix, when a prerequisite is missing.
if(NOT EXISTS ${UI_DIR}/node_modules/.package-lock.json)
  message(FATAL_ERROR "ui/node_modules is missing: run `npm ci` in ui/ (scripts/setup.sh does it).")
endif()
foreach(f engine.mjs engine.wasm)
  if(NOT EXISTS ${UI_DIR}/src/engine/wasm/${f})
    message(FATAL_ERROR "ui/src/engine/wasm/${f} is missing: build the WebAssembly engine first "
      "(scripts/build.sh, or emcmake cmake -S engine -B build-wasm -DHALVORA_WASM=ON && cmake --build build-wasm).")
  endif()
endforeach()
