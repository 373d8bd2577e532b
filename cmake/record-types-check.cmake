# Fails when the kept ui/src/engine/types.ts (KEPT) differs from the one just
# written from the engine's records (FRESH).
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${FRESH} ${KEPT} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR
    "ui/src/engine/types.ts differs from the engine's records (engine/json/include/halvora/records.hpp).\n"
    "Write it afresh with: cmake --build build --target halvora-update-record-types")
endif()
