# halvora_content_policy_header(<file>): writes a C++ header with the
# interface's content policy (ui/content-policy.json, "answers") as
# halvora::kPagePolicyDirectives, with "{{service}}" left for the program to
# fill in, and halvora::pagePolicyTemplate() joining them.
include(${CMAKE_CURRENT_LIST_DIR}/embed.cmake)

function(halvora_content_policy_header out)
  set(json_file ${CMAKE_SOURCE_DIR}/ui/content-policy.json)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json_file})
  file(READ ${json_file} policy)
  string(JSON count LENGTH "${policy}" answers)
  math(EXPR last "${count} - 1")
  set(joined "")
  foreach(i RANGE ${last})
    string(JSON directive GET "${policy}" answers ${i})
    halvora_cxx_literal(directive "${directive}")
    string(APPEND joined "    ${directive},\n")
  endforeach()
  file(GENERATE OUTPUT ${out} CONTENT
       "// Generated from ui/content-policy.json; edit that file.\n#pragma once\n#include <string>\nnamespace halvora {\ninline constexpr const char* kPagePolicyDirectives[] = {\n${joined}};\ninline std::string pagePolicyTemplate() {\n  std::string out;\n  for (const char* d : kPagePolicyDirectives) out += (out.empty() ? \"\" : \"; \") + std::string(d);\n  return out;\n}\n}  // namespace halvora\n")
endfunction()
