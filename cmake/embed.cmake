# How files get into the programs. Two kinds, one module:
#
# halvora_embed_table(<target> <symbol> <folder> OUT_DIR <dir> [FALLBACK <folder>])
#   A whole folder (the built interface, the icons) as a Brotli-compressed
#   resource table <dir>/<symbol>.cpp, served at run time by the desktop host.
#   Made at build time by the halvora-embed generator (host/src/tools), which
#   skips unchanged inputs and rewrites only changed outputs, so an unchanged
#   folder costs no recompilation.
#
# halvora_embed_text(<out-var> <file>) and halvora_cxx_literal(<out-var> <text>)
#   A small text (a migration script, a content-policy directive, a fact) as a
#   C++ raw string literal for a source generated at configure time; editing
#   an embedded file re-runs the configuration.

# A raw string literal of <text>: its delimiter is lengthened until the text
# cannot end the literal early.
function(halvora_cxx_literal out text)
  set(delimiter "txt")
  string(FIND "${text}" ")${delimiter}\"" clash)
  while(NOT clash EQUAL -1)
    string(APPEND delimiter "_")
    string(FIND "${text}" ")${delimiter}\"" clash)
  endwhile()
  set(${out} "R\"${delimiter}(${text})${delimiter}\"" PARENT_SCOPE)
endfunction()

function(halvora_embed_text out file)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  file(READ ${file} text)
  halvora_cxx_literal(literal "${text}")
  set(${out} "${literal}" PARENT_SCOPE)
endfunction()

function(halvora_embed_table target symbol folder)
  cmake_parse_arguments(arg "" "FALLBACK;OUT_DIR" "" ${ARGN})
  if(NOT arg_OUT_DIR)
    message(FATAL_ERROR "halvora_embed_table(${target}): OUT_DIR is required")
  endif()
  set(extra)
  if(arg_FALLBACK)
    set(extra --fallback ${arg_FALLBACK})
  endif()
  add_custom_target(${target}
    COMMAND halvora-embed --input ${folder} ${extra} --symbol ${symbol} --out-dir ${arg_OUT_DIR}
    BYPRODUCTS ${arg_OUT_DIR}/${symbol}.cpp ${arg_OUT_DIR}/${symbol}.bin
    DEPENDS halvora-embed
    COMMENT "Embedding ${folder}"
    VERBATIM)
  set_source_files_properties(${arg_OUT_DIR}/${symbol}.cpp PROPERTIES
    GENERATED TRUE OBJECT_DEPENDS ${arg_OUT_DIR}/${symbol}.bin)
endfunction()
