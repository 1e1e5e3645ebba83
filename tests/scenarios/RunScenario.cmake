# Runs one quillet-drive scenario and compares its transcript with the expected one.
#   cmake -DDRIVER=... -DSCRIPT=NAME.qdrive -DEXPECTED=NAME.expected -DFILES=NAME.files
#         -DWORK=folder [-DSTDIN=ON] [-DLOCKED=NAME.locked -DHOLDER=hold-lock]
#         -P RunScenario.cmake
# NAME.unchanged, when present, lists files (one a line, relative to the working folder)
# that must end the run with exactly the bytes of their copies in NAME.files/.
# The working folder is emptied first and receives the files of NAME.files/. Standard
# output and standard error are compared together; a run that fails ends with the line
# "[exit N]". The working folder is written as $DIR.
foreach(var DRIVER SCRIPT EXPECTED WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunScenario.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
if(IS_DIRECTORY ${FILES})
  file(GLOB fixtures LIST_DIRECTORIES true ${FILES}/*)
  if(fixtures)
    file(COPY ${fixtures} DESTINATION ${WORK})
  endif()
endif()

# Files that another program keeps locked while the driver runs.
set(holder)
if(DEFINED LOCKED AND EXISTS ${LOCKED})
  file(STRINGS ${LOCKED} locked_names)
  set(holder ${HOLDER})
  foreach(name ${locked_names})
    list(APPEND holder ${WORK}/${name})
  endforeach()
  list(APPEND holder --)
endif()

if(STDIN)
  execute_process(COMMAND ${holder} ${DRIVER} -
    INPUT_FILE ${SCRIPT}
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE actual ERROR_VARIABLE actual
    RESULT_VARIABLE status)
else()
  execute_process(COMMAND ${holder} ${DRIVER} ${SCRIPT}
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE actual ERROR_VARIABLE actual
    RESULT_VARIABLE status)
endif()
if(NOT status STREQUAL "0")
  string(APPEND actual "[exit ${status}]\n")
endif()

# The driver may see the folder under its resolved name: replace both spellings.
file(REAL_PATH ${WORK} real_work)
string(REPLACE "${real_work}" "$DIR" actual "${actual}")
string(REPLACE "${WORK}" "$DIR" actual "${actual}")

if(NOT EXISTS ${EXPECTED})
  file(WRITE ${WORK}.actual "${actual}")
  message(FATAL_ERROR "No expected transcript ${EXPECTED}; this run wrote ${WORK}.actual:\n${actual}")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${WORK}.actual "${actual}")
  message("The transcript differs from ${EXPECTED} (- expected, + this run):")
  execute_process(COMMAND diff -u --label expected --label actual ${EXPECTED} ${WORK}.actual)
  message(FATAL_ERROR "The run's transcript is in ${WORK}.actual")
endif()

# Files that must end as they began.
if(DEFINED UNCHANGED AND EXISTS ${UNCHANGED})
  file(STRINGS ${UNCHANGED} unchanged_names)
  foreach(name ${unchanged_names})
    file(SHA256 ${FILES}/${name} before)
    if(NOT EXISTS ${WORK}/${name})
      message(FATAL_ERROR "${name} is gone after the run")
    endif()
    file(SHA256 ${WORK}/${name} after)
    if(NOT before STREQUAL after)
      message(FATAL_ERROR "${name} does not end with the bytes it began with")
    endif()
  endforeach()
endif()
