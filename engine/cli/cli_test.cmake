# Runs halvora-plan as a user would and checks output and exit status.
# -DPLAN=<halvora-plan> -DWORK=<scratch folder>
include(${CMAKE_CURRENT_LIST_DIR}/cli_test_helpers.cmake)

# 40 m for 20 min on air: stops 18 to 3 m and 77 minutes. One 12 L tank is not
# enough gas for it, so the plan carries an error (status 1) and still prints.
run(1 --depth 40 --time 20 --gas 21/0)
foreach(stop "18 m    2 min     26" "15 m    2 min     29" "12 m    2 min     32" "9 m     5 min     35"
             "6 m     9 min     41" "3 m     25 min    51")
  expect("${stop}")
endforeach()
expect("Run time 77 min, decompression 45 min")
expect("INSUFFICIENT_GAS: Insufficient gas in Back Gas")

# A no-decompression dive is valid (status 0); --json prints the result document.
run(0 --depth 18 --time 20 --json)
expect("\"totalRuntime\": 28")
expect("\"isValid\": true")

# A document from a file, read with defaults for everything not given.
file(WRITE ${WORK}/plan.json [=[{"maxDepth": 18, "bottomTime": 20,
  "tanks": [{"name": "Back Gas", "gas": {"id": "air", "name": "Air", "o2": 21, "he": 0}, "volume": 15}]}]=])
run(0 ${WORK}/plan.json)
expect("Run time 28 min")

# Bad input: one line on stderr, status 2.
run(2 --depth forty --time 20)
run(2 --depth 40)
file(WRITE ${WORK}/broken.json "{\"maxDepth\": 40, \"bottomTime\": \"twenty\"}")
run(2 ${WORK}/broken.json)
string(FIND "${err}" "bottomTime" at)
if(at EQUAL -1)
  message(FATAL_ERROR "error does not name the field: ${err}")
endif()
file(WRITE ${WORK}/truncated.json "{\"maxDepth\": 40,")
run(2 ${WORK}/truncated.json)
