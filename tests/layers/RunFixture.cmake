# Runs the layer check on the fixture tree and passes when the check fails with exactly
# the crossings listed in EXPECTED, one a line.
#   cmake -DCHECK=CheckLayers.cmake -DFIXTURE=fixture -DEXPECTED=expected.txt -P RunFixture.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${FIXTURE} -P ${CHECK}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree whose includes cross the layers:\n${output}")
endif()

# CMake names the check's own path in its error; a folder above it may end in src or tools.
string(REPLACE "${CHECK}" "" output "${output}")
string(REGEX MATCHALL "(src|tools)/[^\n]*" found "${output}")
file(STRINGS ${EXPECTED} expected)
if(NOT found STREQUAL expected)
  string(REPLACE ";" "\n" found_text "${found}")
  string(REPLACE ";" "\n" expected_text "${expected}")
  message(FATAL_ERROR "the check found\n${found_text}\n\nexpected\n${expected_text}")
endif()
