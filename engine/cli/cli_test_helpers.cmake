# Helpers of the halvora-plan test scripts: run the planner as a user would
# (optionally with INPUT <file> on stdin) and check its output.
# Needs -DPLAN=<halvora-plan>.
function(run expected_status)
  cmake_parse_arguments(RUN "" "INPUT" "" ${ARGN})
  if(RUN_INPUT)
    execute_process(COMMAND ${PLAN} ${RUN_UNPARSED_ARGUMENTS} INPUT_FILE ${RUN_INPUT}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  else()
    execute_process(COMMAND ${PLAN} ${RUN_UNPARSED_ARGUMENTS} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
  endif()
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "halvora-plan ${ARGN}: exit ${status}, expected ${expected_status}\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect text)
  string(FIND "${out}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${text}\" in:\n${out}")
  endif()
endfunction()

function(expect_not text)
  string(FIND "${out}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "unexpected \"${text}\" in:\n${out}")
  endif()
endfunction()

function(expect_err text)
  string(FIND "${err}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${text}\" in the error:\n${err}")
  endif()
endfunction()
