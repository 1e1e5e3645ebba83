# Installs the build BUILD into a fresh temporary prefix and checks what lands there:
#   cmake -DBUILD=... -DPROGRAM=quillet|"" -DTOOLS=a;b -DBINDIR=bin -DDATADIR=share
#         -DSYSCONFDIR=etc -P InstallCheck.cmake
# - no installed program holds the build folder's path (as `strings` shows it);
# - the desktop program (PROGRAM; empty for a build without it) prints with --help-file
#   the guide that Help > Contents shows: the installed one, through the installed
#   profile, and also once the profile is gone (from the program's own folder);
# - the desktop entry passes a file and names the type of description files, whose
#   shared-mime-info file gives *.dsc that type, and by content only to a description
#   file (a text file named *.dsc stays plain text);
# - under DESTDIR with the prefix /usr, the profile goes to /etc/xdg and names the help
#   folder without DESTDIR.
foreach(var BUILD BINDIR DATADIR SYSCONFDIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "InstallCheck.cmake needs -D${var}=...")
  endif()
endforeach()

execute_process(COMMAND mktemp -d /tmp/quillet-install-XXXXXX OUTPUT_VARIABLE root
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(prefix ${root}/prefix)

function(fail what)
  file(REMOVE_RECURSE ${root})
  message(FATAL_ERROR "${what}")
endfunction()

function(install_into)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} ${ARGN}
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    fail("cmake --install ${ARGN} failed:\n${out}")
  endif()
endfunction()

install_into(--prefix ${prefix})

# The printable strings of a program, as `strings` lists them (CMake's own reading of
# the same where the program is missing).
find_program(STRINGS strings)
function(check_no_build_path binary)
  if(NOT EXISTS ${binary})
    fail("${binary} was not installed")
  endif()
  if(STRINGS)
    execute_process(COMMAND ${STRINGS} -a ${binary} OUTPUT_VARIABLE text
      COMMAND_ERROR_IS_FATAL ANY)
  else()
    file(STRINGS ${binary} lines)
    string(JOIN "\n" text ${lines})
  endif()
  string(FIND "${text}" "${BUILD}" at)
  if(NOT at EQUAL -1)
    string(SUBSTRING "${text}" ${at} 200 around)
    fail("${binary} holds the build folder's path ${BUILD}: ${around}")
  endif()
endfunction()

foreach(tool ${TOOLS})
  check_no_build_path(${prefix}/${BINDIR}/${tool})
endforeach()

if(NOT PROGRAM)
  message(STATUS "This build has no desktop program: its help and desktop files are not checked")
  file(REMOVE_RECURSE ${root})
  return()
endif()

set(program ${prefix}/${BINDIR}/${PROGRAM})
check_no_build_path(${program})
set(guide ${prefix}/${DATADIR}/quillet/QUILLETHELPFILE.HLP)
if(NOT EXISTS ${guide})
  fail("The help guide was not installed as ${guide}")
endif()

# What Help > Contents shows, as the installed program says; the user's own profile is
# an empty folder of the run.
function(help_file result)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${root}/config ${program} --help-file
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    fail("${program} --help-file failed (${status}):\n${out}\n${err}")
  endif()
  set(${result} "${out}" PARENT_SCOPE)
endfunction()

set(profile ${prefix}/${SYSCONFDIR}/xdg/quillet/quillet.ini)
if(NOT EXISTS ${profile})
  fail("The profile was not installed as ${profile}")
endif()
help_file(shown)
if(NOT shown STREQUAL guide)
  fail("Help > Contents shows \"${shown}\", not the installed guide ${guide}")
endif()
# Without the profile the program finds the guide from its own folder, as F1 does. A
# profile installed system-wide by a package would answer first: then there is no
# such run.
file(REMOVE ${profile})
if(EXISTS /etc/xdg/quillet/quillet.ini)
  message(STATUS "/etc/xdg/quillet/quillet.ini exists: the run without a profile is left out")
else()
  help_file(shown)
  if(NOT shown STREQUAL guide)
    fail("Without a profile Help > Contents shows \"${shown}\", not ${guide}")
  endif()
endif()

# The desktop entry and the type of description files.
file(READ ${prefix}/${DATADIR}/applications/quillet.desktop entry)
foreach(line "Exec=quillet %f" "MimeType=application/x-quillet-description;")
  string(FIND "${entry}" "${line}\n" at)
  if(at EQUAL -1)
    fail("The desktop entry lacks the line ${line}")
  endif()
endforeach()
set(mime ${prefix}/${DATADIR}/mime)
if(NOT EXISTS ${mime}/packages/quillet.xml)
  fail("The type of description files was not installed in ${mime}/packages")
endif()
find_program(UPDATE_MIME update-mime-database)
if(UPDATE_MIME)
  execute_process(COMMAND ${UPDATE_MIME} ${mime} RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(STRINGS ${mime}/globs2 globs REGEX "application/x-quillet-description:\\*\\.dsc$")
  if(NOT status EQUAL 0 OR NOT globs)
    fail("update-mime-database gives *.dsc no Quillet type (${status}):\n${out}")
  endif()
  file(STRINGS ${mime}/magic magic REGEX "application/x-quillet-description")
  if(NOT magic)
    fail("update-mime-database knows no content of the Quillet type")
  endif()
  # By content: a set made by the program is one, a text file named *.dsc is not.
  find_program(GIO gio)
  if(GIO)
    set(files ${root}/files)
    file(MAKE_DIRECTORY ${files})
    file(WRITE ${files}/script "choose ${files}/run1.dsc\ncommand 57601\n")
    execute_process(COMMAND ${prefix}/${BINDIR}/quillet-drive ${files}/script
      WORKING_DIRECTORY ${files} OUTPUT_QUIET RESULT_VARIABLE status)
    file(WRITE ${files}/batch_1.0-1.dsc "Format: 3.0 (quilt)\nSource: batch\n")
    foreach(case "run1.dsc=application/x-quillet-description" "batch_1.0-1.dsc=text/plain")
      string(REPLACE "=" ";" case ${case})
      list(GET case 0 name)
      list(GET case 1 type)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${prefix}/${DATADIR}
                XDG_DATA_DIRS=${prefix}/${DATADIR}:/usr/share
                ${GIO} info -a standard::content-type ${files}/${name}
        OUTPUT_VARIABLE shown ERROR_QUIET)
      if(NOT shown MATCHES "content-type: ${type}\n")
        fail("${name} is not of type ${type}:\n${shown}")
      endif()
    endforeach()
  endif()
else()
  message(STATUS "update-mime-database is missing: the type's file is not read")
endif()

# A staged installation for /usr, as a package is built.
set(ENV{DESTDIR} ${root}/stage)
install_into(--prefix /usr)
unset(ENV{DESTDIR})
set(staged ${root}/stage/etc/xdg/quillet/quillet.ini)
if(NOT EXISTS ${staged})
  fail("Installed for /usr, the profile is not in /etc/xdg/quillet")
endif()
file(READ ${staged} content)
if(NOT content STREQUAL "[InstallSettings]\nInstallPath=/usr/${DATADIR}/quillet\n")
  fail("Installed for /usr, the profile reads:\n${content}")
endif()

file(REMOVE_RECURSE ${root})
