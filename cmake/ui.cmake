# The interface: `npm run build` in ui/ produces ui/dist, which the desktop host
# embeds (HALVORA_UI_DIST). The engine's WebAssembly module must already be in
# ui/src/engine/wasm/ (scripts/build.sh builds it into build-wasm first).
#
# Tests: ui-lint (ESLint: hook rules, import cycles, function length), ui-unit
# (vitest) and ui-e2e (headless Chromium against the built dist).

find_program(HALVORA_NPM npm REQUIRED)
find_program(HALVORA_NODE node REQUIRED)

set(HALVORA_UI_DIR ${CMAKE_SOURCE_DIR}/ui)
set(HALVORA_UI_DIST ${HALVORA_UI_DIR}/dist)
set_property(GLOBAL PROPERTY HALVORA_UI_DIST ${HALVORA_UI_DIST})

# The build settings go into the bundle; a change of either rebuilds it.
set(HALVORA_UI_SETTINGS ${CMAKE_BINARY_DIR}/ui/settings.txt)
file(CONFIGURE OUTPUT ${HALVORA_UI_SETTINGS}
  CONTENT "VITE_SERVICE_URL=${HALVORA_SERVICE_URL}\nVITE_WEBSITE_URL=${HALVORA_WEBSITE_URL}\n")

file(GLOB_RECURSE HALVORA_UI_SOURCES CONFIGURE_DEPENDS
  ${HALVORA_UI_DIR}/src/*.ts ${HALVORA_UI_DIR}/src/*.tsx ${HALVORA_UI_DIR}/src/*.css
  ${HALVORA_UI_DIR}/src/*.json ${HALVORA_UI_DIR}/public/*)
# A rebuilt engine module rebuilds the interface (when it exists at configure
# time; otherwise ui-check.cmake explains how to build it).
set(HALVORA_UI_ENGINE)
foreach(f engine.mjs engine.wasm)
  if(EXISTS ${HALVORA_UI_DIR}/src/engine/wasm/${f})
    list(APPEND HALVORA_UI_ENGINE ${HALVORA_UI_DIR}/src/engine/wasm/${f})
  endif()
endforeach()

# The engine's record types (ui/src/engine/types.ts) are written from the
# engine's record lists. The file is kept in the repository, so the interface
# builds and tests with npm alone; the native build fails when it differs from
# a fresh one, and halvora-update-record-types writes the fresh one in its place.
set(HALVORA_RECORD_TYPES ${HALVORA_UI_DIR}/src/engine/types.ts)
set(HALVORA_RECORD_TYPES_FRESH ${CMAKE_BINARY_DIR}/ui/types.ts)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/ui/types.stamp
  COMMAND halvora-record-types ${HALVORA_RECORD_TYPES_FRESH}
  COMMAND ${CMAKE_COMMAND} -DFRESH=${HALVORA_RECORD_TYPES_FRESH} -DKEPT=${HALVORA_RECORD_TYPES}
          -P ${CMAKE_SOURCE_DIR}/cmake/record-types-check.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/ui/types.stamp
  DEPENDS halvora-record-types ${HALVORA_RECORD_TYPES}
  COMMENT "Checking ui/src/engine/types.ts against the engine's records"
  VERBATIM)
add_custom_target(halvora-record-types-check DEPENDS ${CMAKE_BINARY_DIR}/ui/types.stamp)
add_custom_target(halvora-update-record-types
  COMMAND halvora-record-types ${HALVORA_RECORD_TYPES}
  COMMENT "Writing ui/src/engine/types.ts from the engine's records"
  VERBATIM)

set(HALVORA_UI_STAMP ${CMAKE_BINARY_DIR}/ui/dist.stamp)
add_custom_command(
  OUTPUT ${HALVORA_UI_STAMP}
  COMMAND ${CMAKE_COMMAND} -DUI_DIR=${HALVORA_UI_DIR} -P ${CMAKE_SOURCE_DIR}/cmake/ui-check.cmake
  COMMAND ${CMAKE_COMMAND} -E env
          VITE_SERVICE_URL=${HALVORA_SERVICE_URL}
          VITE_WEBSITE_URL=${HALVORA_WEBSITE_URL}
          ${HALVORA_NPM} run build --silent
  COMMAND ${CMAKE_COMMAND} -E touch ${HALVORA_UI_STAMP}
  WORKING_DIRECTORY ${HALVORA_UI_DIR}
  DEPENDS ${HALVORA_UI_SOURCES} ${HALVORA_UI_SETTINGS} ${HALVORA_UI_ENGINE} ${CMAKE_SOURCE_DIR}/engine/facts.json
          ${HALVORA_UI_DIR}/index.html ${HALVORA_UI_DIR}/package.json ${HALVORA_UI_DIR}/package-lock.json
          ${HALVORA_UI_DIR}/vite.config.ts ${HALVORA_UI_DIR}/tsconfig.json ${HALVORA_UI_DIR}/tsconfig.app.json
  COMMENT "Building the interface (ui/dist)"
  VERBATIM)
add_custom_target(halvora-ui ALL DEPENDS ${HALVORA_UI_STAMP})
add_dependencies(halvora-ui halvora-record-types-check)

add_test(NAME ui-lint COMMAND ${HALVORA_NPM} run --silent lint WORKING_DIRECTORY ${HALVORA_UI_DIR})
set_tests_properties(ui-lint PROPERTIES ENVIRONMENT "NO_COLOR=1" TIMEOUT 600)
add_test(NAME ui-unit COMMAND ${HALVORA_NPM} run --silent test WORKING_DIRECTORY ${HALVORA_UI_DIR})
add_test(NAME ui-e2e COMMAND ${HALVORA_NPM} run --silent test:e2e WORKING_DIRECTORY ${HALVORA_UI_DIR})
set_tests_properties(ui-unit ui-e2e PROPERTIES ENVIRONMENT "NO_COLOR=1" TIMEOUT 600)
# The WebAssembly engine must compute what the native planner does.
if(TARGET halvora-plan)
  set_property(TEST ui-unit APPEND PROPERTY ENVIRONMENT "HALVORA_PLAN=$<TARGET_FILE:halvora-plan>")
endif()
# The account browser tests start the real service (serving ui/dist with --ui).
if(HALVORA_BUILD_SERVER)
  set_property(TEST ui-e2e APPEND PROPERTY ENVIRONMENT "HALVORA_SERVER=$<TARGET_FILE:halvora-server>")
  # Whole account flows with password hashing: minutes on a busy two-core machine.
  set_tests_properties(ui-e2e PROPERTIES TIMEOUT 1500)
endif()
# One at a time: both run vitest in ui/ (sharing its cache), and each alone
# keeps a two-core machine busy.
set_tests_properties(ui-lint ui-unit ui-e2e PROPERTIES RESOURCE_LOCK halvora-ui)
