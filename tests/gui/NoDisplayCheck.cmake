# Runs the desktop program PROGRAM with the options that only print, with no display
# and no Qt platform named, and checks what each prints and that it exits 0:
#   cmake -DPROGRAM=... -DVERSION=... -P NoDisplayCheck.cmake
foreach(var PROGRAM VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "NoDisplayCheck.cmake needs -D${var}=...")
  endif()
endforeach()

function(expect option pattern)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            --unset=QT_QPA_PLATFORM ${PROGRAM} ${option}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out MATCHES "${pattern}")
    message(FATAL_ERROR "quillet ${option} without a display ended with ${status}:\n${out}${err}")
  endif()
endfunction()

expect(--help "Usage: [^\n]*quillet \\[options\\] \\[FILE\\]\n.*--help-file")
expect(-h "Usage: ")
expect(--version "^quillet ${VERSION}\n$")
expect(--help-file "QUILLETHELPFILE\\.HLP\n$")
