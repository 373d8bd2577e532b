# halvora_content_policy_header(<file>): writes a C++ header with the
# interface's content policy (ui/content-policy.json, "answers") as
# halvora::kPagePolicyTemplate, directives joined by "; ", with "{{service}}"
# left for the program to fill in.
function(halvora_content_policy_header out)
  set(json_file ${CMAKE_SOURCE_DIR}/ui/content-policy.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json_file})
  file(READ ${json_file} policy)
  string(JSON count LENGTH "${policy}" answers)
  math(EXPR last "${count} - 1")
  set(joined "")
  foreach(i RANGE ${last})
    string(JSON directive GET "${policy}" answers ${i})
    if(i GREATER 0)
      string(APPEND joined "\; ")
    endif()
    string(APPEND joined "${directive}")
  endforeach()
  file(GENERATE OUTPUT ${out} CONTENT
       "// Generated from ui/content-policy.json; edit that file.\n#pragma once\nnamespace halvora {\ninline constexpr const char* kPagePolicyTemplate = R\"policy(${joined})policy\";\n}  // namespace halvora\n")
endfunction()
