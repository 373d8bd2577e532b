# The one set of compiler warnings of every C++ target, native and WebAssembly
# (the engine also configures on its own for emscripten, so it includes this
# file too).
if(NOT TARGET halvora_warnings)
  option(HALVORA_WERROR "Treat compiler warnings as errors" OFF)
  add_library(halvora_warnings INTERFACE)
  target_compile_options(halvora_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(HALVORA_WERROR)
    target_compile_options(halvora_warnings INTERFACE -Werror)
  endif()
endif()
