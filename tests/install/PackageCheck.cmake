# Builds the Debian package of the build BUILD with cpack into a temporary folder and
# checks it:
#   cmake -DBUILD=... -DCPACK=cpack -DPROGRAM=quillet|"" -DTOOLS=a;b -P PackageCheck.cmake
# - it holds the programs with a manual page each, the copyright file, the guide, the
#   icon, the desktop entry, the type of description files and the profile entry in
#   /etc/xdg (a conffile);
# - it declares the libraries its programs need (dpkg-shlibdeps);
# - unpacked anywhere, its programs hold no path of the build, and the desktop program
#   shows the package's own guide.
# Without dpkg-deb or dpkg-shlibdeps (Debian's dpkg-dev) it says "Skipped: ".
foreach(tool dpkg-deb dpkg-shlibdeps file)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message("Skipped: ${tool} is missing (scripts/setup.sh package installs it)")
    return()
  endif()
endforeach()

execute_process(COMMAND mktemp -d /tmp/quillet-package-XXXXXX OUTPUT_VARIABLE root
  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

function(fail what)
  file(REMOVE_RECURSE ${root})
  message(FATAL_ERROR "${what}")
endfunction()

execute_process(COMMAND ${CPACK} -G DEB -B ${root} --config ${BUILD}/CPackConfig.cmake
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
file(GLOB packages ${root}/quillet_*.deb)
list(LENGTH packages count)
if(NOT status EQUAL 0 OR NOT count EQUAL 1)
  fail("cpack -G DEB made no package (${status}):\n${out}")
endif()

execute_process(COMMAND dpkg-deb -c ${packages} OUTPUT_VARIABLE listing
  COMMAND_ERROR_IS_FATAL ANY)
set(expected
  ./usr/share/applications/quillet.desktop
  ./usr/share/icons/hicolor/scalable/apps/quillet.svg
  ./usr/share/mime/packages/quillet.xml
  ./usr/share/quillet/QUILLETHELPFILE.HLP
  ./etc/xdg/quillet/quillet.ini)
if(NOT PROGRAM)
  set(expected)
endif()
list(APPEND expected ./usr/share/doc/quillet/copyright)
foreach(program ${PROGRAM} ${TOOLS})
  list(APPEND expected ./usr/bin/${program} ./usr/share/man/man1/${program}.1.gz)
endforeach()
foreach(path ${expected})
  string(FIND "${listing}" " ${path}\n" at)
  if(at EQUAL -1)
    fail("The package lacks ${path}:\n${listing}")
  endif()
endforeach()
string(FIND "${listing}" "/usr/local/" at)
if(NOT at EQUAL -1)
  fail("The package installs under /usr/local:\n${listing}")
endif()

execute_process(COMMAND dpkg-deb -f ${packages} Depends OUTPUT_VARIABLE depends
  COMMAND_ERROR_IS_FATAL ANY)
set(libraries libc6 libstdc++6)
if(PROGRAM)
  list(APPEND libraries libqt6widgets6)
  execute_process(COMMAND dpkg-deb --ctrl-tarfile ${packages} COMMAND tar -xO ./conffiles
    OUTPUT_VARIABLE conffiles)
  if(NOT conffiles STREQUAL "/etc/xdg/quillet/quillet.ini\n")
    fail("The package's conffiles are \"${conffiles}\"")
  endif()
endif()
foreach(library ${libraries})
  string(FIND "${depends}" "${library} " at)
  if(at EQUAL -1)
    fail("The package does not depend on ${library}: Depends: ${depends}")
  endif()
endforeach()

# Unpacked into a folder of its own, as on a machine without the build tree.
execute_process(COMMAND dpkg-deb -x ${packages} ${root}/unpacked COMMAND_ERROR_IS_FATAL ANY)
foreach(program ${PROGRAM} ${TOOLS})
  # Each manual page reads without a warning.
  find_program(MAN man)
  if(MAN)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env LANG=C.UTF-8 MANWIDTH=80 ${MAN} --warnings -l
              ${root}/unpacked/usr/share/man/man1/${program}.1.gz
      OUTPUT_VARIABLE page ERROR_VARIABLE warnings RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR warnings OR NOT page MATCHES "NAME")
      fail("The manual page of ${program} reads badly (${status}):\n${warnings}")
    endif()
  endif()
  file(STRINGS ${root}/unpacked/usr/bin/${program} named REGEX "${BUILD}")
  if(named)
    fail("The packaged ${program} names the build folder: ${named}")
  endif()
endforeach()
if(PROGRAM)
  file(STRINGS ${root}/unpacked/etc/xdg/quillet/quillet.ini profile)
  if(NOT profile STREQUAL "[InstallSettings];InstallPath=/usr/share/quillet")
    fail("The package's profile reads: ${profile}")
  endif()
  # The profile names /usr/share/quillet, which this machine need not have: the
  # unpacked program is asked without it and finds the guide beside itself.
  if(EXISTS /etc/xdg/quillet/quillet.ini)
    message(STATUS "/etc/xdg/quillet/quillet.ini exists: the unpacked program is not asked")
  else()
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env XDG_CONFIG_HOME=${root}/config
              ${root}/unpacked/usr/bin/${PROGRAM} --help-file
      OUTPUT_VARIABLE shown ERROR_VARIABLE err RESULT_VARIABLE status
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(guide ${root}/unpacked/usr/share/quillet/QUILLETHELPFILE.HLP)
    if(NOT status EQUAL 0 OR NOT shown STREQUAL guide)
      fail("The unpacked program shows \"${shown}\", not ${guide} (${status}): ${err}")
    endif()
  endif()
endif()

file(REMOVE_RECURSE ${root})
