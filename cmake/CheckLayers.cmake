# Checks that every include in src/ and tools/ stays within its layer.
#   cmake -DROOT=<source tree> -P cmake/CheckLayers.cmake
# Prints one line per include that crosses a layer and fails when there is any.
#
# The layers, bottom first; each may include its own headers and those of the layers
# it names:
#   records             std and POSIX only
#   platform, resources records; the platform interface and the resource data
#   history             records; the steps that Undo and Redo take back and do again
#   forms, app          records, history, platform, resources
#   platform/headless   records, platform, resources (never forms or app)
#   platform/qt         records, platform, resources, and Qt (never forms or app)
#   drive               everything but platform/qt
#   tools               records
# Qt headers are for platform/qt alone. A main.cpp joins the layers into a program and
# may include any of them. A folder of src/ or tools/ that is no layer here fails the
# check: give it a line below.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckLayers.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

set(allowed_records records)
set(allowed_platform platform resources records)
set(allowed_resources resources platform records)
set(allowed_history history records)
set(allowed_forms forms app history platform resources records)
set(allowed_app ${allowed_forms})
set(allowed_headless headless platform resources records)
set(allowed_qt qt platform resources records)
set(allowed_drive drive forms app history headless platform resources records)
set(allowed_tools tools records)

# The standard library's headers, C++ and C, and the POSIX headers: all that records
# may include with angle brackets. One more: sys/file.h, for flock, the whole-file lock
# that Linux and the BSDs share (POSIX has only record locks, which a process loses when
# it closes any descriptor of the file).
set(std_headers
  algorithm any array atomic barrier bit bitset charconv chrono compare complex concepts
  condition_variable coroutine deque exception execution expected filesystem format
  forward_list fstream functional future initializer_list iomanip ios iosfwd iostream
  istream iterator latch limits list locale map memory memory_resource mutex new numbers
  numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
  shared_mutex source_location span sstream stack stdexcept stop_token streambuf string
  string_view syncstream system_error thread tuple type_traits typeindex typeinfo
  unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal
  cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)
set(posix_headers
  aio.h arpa/inet.h assert.h complex.h cpio.h ctype.h dirent.h dlfcn.h errno.h fcntl.h
  fenv.h float.h fmtmsg.h fnmatch.h ftw.h glob.h grp.h iconv.h inttypes.h iso646.h
  langinfo.h libgen.h limits.h locale.h math.h monetary.h mqueue.h ndbm.h net/if.h
  netdb.h netinet/in.h netinet/tcp.h nl_types.h poll.h pthread.h pwd.h regex.h sched.h
  search.h semaphore.h setjmp.h signal.h spawn.h stdarg.h stdbool.h stddef.h stdint.h
  stdio.h stdlib.h string.h strings.h sys/ipc.h sys/mman.h sys/msg.h sys/resource.h sys/file.h
  sys/select.h sys/sem.h sys/shm.h sys/socket.h sys/stat.h sys/statvfs.h sys/time.h
  sys/times.h sys/types.h sys/uio.h sys/un.h sys/utsname.h sys/wait.h syslog.h tar.h
  termios.h tgmath.h time.h ulimit.h unistd.h utime.h utmpx.h wchar.h wctype.h wordexp.h)

# The layer of a path relative to ROOT, or "" when it lies in none.
function(layer_of path out)
  set(layer "")
  if(path MATCHES "^src/platform/headless/")
    set(layer headless)
  elseif(path MATCHES "^src/platform/qt/")
    set(layer qt)
  elseif(path MATCHES "^src/(records|history|platform|resources|forms|app|drive)/")
    set(layer ${CMAKE_MATCH_1})
  elseif(path MATCHES "^tools/")
    set(layer tools)
  endif()
  set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(layer_name layer out)
  if(layer STREQUAL "headless" OR layer STREQUAL "qt")
    set(${out} "platform/${layer}" PARENT_SCOPE)
  else()
    set(${out} "${layer}" PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/src/*.h" "${ROOT}/src/*.hpp" "${ROOT}/src/*.cpp" "${ROOT}/src/*.cc"
  "${ROOT}/tools/*.h" "${ROOT}/tools/*.hpp" "${ROOT}/tools/*.cpp" "${ROOT}/tools/*.cc")
list(SORT sources)

set(faults "")
foreach(source IN LISTS sources)
  layer_of("${source}" layer)
  if(layer STREQUAL "")
    list(APPEND faults "${source}: lies in no layer (add its folder to cmake/CheckLayers.cmake)")
    continue()
  endif()
  layer_name(${layer} name)
  get_filename_component(folder "${source}" DIRECTORY)
  get_filename_component(file_name "${source}" NAME)
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(kind "${CMAKE_MATCH_1}")
    set(header "${CMAKE_MATCH_2}")
    if(kind STREQUAL "<")
      if(layer STREQUAL "records")
        if(NOT header IN_LIST std_headers AND NOT header IN_LIST posix_headers)
          list(APPEND faults "${source}: includes <${header}>, which is neither the standard library nor POSIX")
        endif()
      elseif(header MATCHES "^Q" AND NOT layer STREQUAL "qt")
        list(APPEND faults "${source}: includes the Qt header <${header}> outside platform/qt")
      endif()
      continue()
    endif()
    # A quoted header is looked up as the compiler does: beside the file, then from the
    # include roots src/ and tools/.
    set(target "")
    foreach(base "${folder}" src tools)
      if(EXISTS "${ROOT}/${base}/${header}" AND NOT IS_DIRECTORY "${ROOT}/${base}/${header}")
        cmake_path(SET target NORMALIZE "${base}/${header}")
        break()
      endif()
    endforeach()
    if(target STREQUAL "")
      cmake_path(SET target NORMALIZE "src/${header}")
    endif()
    layer_of("${target}" target_layer)
    if(target_layer STREQUAL "" OR file_name STREQUAL "main.cpp")
      continue()
    endif()
    if(NOT target_layer IN_LIST allowed_${layer})
      layer_name(${target_layer} target_name)
      list(APPEND faults "${source}: includes \"${header}\": ${name} may not see ${target_name}")
    endif()
  endforeach()
endforeach()

if(faults)
  foreach(fault IN LISTS faults)
    message("${fault}")
  endforeach()
  list(LENGTH faults count)
  message(FATAL_ERROR "${count} include(s) cross the layers")
endif()
