# The lane targets' contract holds when the build compiles them: each file of lane_regions/
# breaks it once (a shared loop header outside a target's region, a region opened inside
# another, a primitive of another type, an overload missing) and must fail to compile with the
# message its first line gives after "// expect: ", which names what is wrong.
# Usage: cmake -DCXX=<compiler> "-DINCLUDES=<dir>|<dir>..." -DFOLDER=<lane_regions>
#        -P lane_regions.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" includes "${INCLUDES}")
set(flags -std=c++20 -fsyntax-only)
foreach(folder ${includes})
  list(APPEND flags -I${folder})
endforeach()
file(GLOB cases ${FOLDER}/*.cpp)
list(LENGTH cases count)
if(count EQUAL 0)
  message(FATAL_ERROR "no cases in ${FOLDER}")
endif()
set(faults "")
foreach(case ${cases})
  file(STRINGS ${case} first LIMIT_COUNT 1)
  if(NOT first MATCHES "^// expect: (.+)$")
    list(APPEND faults "${case}: its first line says no message")
    continue()
  endif()
  set(expected "${CMAKE_MATCH_1}")
  execute_process(COMMAND ${CXX} ${flags} ${case} RESULT_VARIABLE status OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  string(FIND "${output}" "${expected}" at)
  if(status EQUAL 0)
    list(APPEND faults "${case}: compiles")
  elseif(at EQUAL -1)
    list(APPEND faults "${case}: fails without \"${expected}\":\n${output}")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "the lane targets' contract:\n  ${text}")
endif()
message(STATUS "${count} breaches of the lane targets' contract each stop the build")
