# What the list of programs (VELMO_PROGRAMS) gives the rest of the build: one target that builds
# them all, a header that names them for the tests, and the page's list of them with what each
# shows and the key that ends it.
add_custom_target(velmo_programs)
add_dependencies(velmo_programs ${VELMO_PROGRAMS})

set(VELMO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(names "")
set(entries "")
foreach(program ${VELMO_PROGRAMS})
  get_property(summary GLOBAL PROPERTY VELMO_PROGRAM_SUMMARY_${program})
  get_property(endKey GLOBAL PROPERTY VELMO_PROGRAM_END_KEY_${program})
  list(APPEND names "\"${program}\"")
  if(endKey)
    string(APPEND entries "  { name: '${program}', summary: '${summary}', endKey: '${endKey}' },\n")
  else()
    string(APPEND entries "  { name: '${program}', summary: '${summary}', endKey: null },\n")
  endif()
endforeach()
list(LENGTH VELMO_PROGRAMS count)
list(JOIN names ", " names)
file(CONFIGURE OUTPUT ${VELMO_GENERATED_DIR}/program_list.h CONTENT
"// The programs of this build, from VELMO_PROGRAMS in the top CMakeLists.txt; generated.
#pragma once

#include <array>

namespace velmo {

inline constexpr std::array<const char*, ${count}> kProgramNames{${names}};

}  // namespace velmo
")

if(EMSCRIPTEN)
  # The page's list: its choice of programs and each one's key on the touch strip.
  file(CONFIGURE OUTPUT ${VELMO_GENERATED_DIR}/programs.js CONTENT
"// The programs of this site, from the build's list; generated.
export const PROGRAMS = [
${entries}];
")
endif()
