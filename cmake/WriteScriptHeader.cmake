# Writes OUT: one `inline constexpr std::string_view <name>` per script in INPUTS,
# named after the file (drag_region.js -> drag_region_js).
set(text "// Generated from the page scripts; do not edit.\n#pragma once\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n")
foreach(input IN LISTS INPUTS)
  file(READ "${input}" body)
  get_filename_component(name "${input}" NAME)
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" name "${name}")
  string(APPEND text "inline constexpr std::string_view ${name} = R\"veltrane_js(${body})veltrane_js\";\n")
endforeach()
string(APPEND text "}  // namespace ${NAMESPACE}\n")
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
