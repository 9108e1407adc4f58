# Checks that no compile of the build can find one header name in two
# folders, so that which file a compile gets never depends on the order of
# its include path: a platform's headers (platform_limits.h) come from the
# one platform folder that the build names for that compile.
#
# cmake -DCOMPILE_COMMANDS=<compile_commands.json> -DTOP=<source folder>
#       [-DEXTRA_NAME=<name> -DEXTRA_INCLUDES=<dir:...> -DEXTRA_SOURCES=<file:...>]
#       -P headers.cmake
# The extra compile set is one the database does not hold (Q.COM's, which
# the build drives by hand). Each compile sees the folder of its source and
# its -I folders; folders outside TOP (the system's) are not looked at.
cmake_minimum_required(VERSION 3.25)

set(clashes 0)
set(compiles 0)

# check_compile(<what> <source> <include folders...>)
function(check_compile what source)
  get_filename_component(folder ${source} DIRECTORY)
  set(seen_names)
  foreach(dir ${folder} ${ARGN})
    get_filename_component(dir ${dir} REALPATH)
    string(FIND "${dir}/" "${TOP}/" at)
    if(NOT at EQUAL 0)
      continue()
    endif()
    file(GLOB headers LIST_DIRECTORIES false "${dir}/*.h" "${dir}/*.inc")
    foreach(header ${headers})
      get_filename_component(name ${header} NAME)
      string(MAKE_C_IDENTIFIER "${name}" key)
      if(DEFINED found_${key})
        if(NOT found_${key} STREQUAL dir)
          file(RELATIVE_PATH a ${TOP} ${found_${key}})
          file(RELATIVE_PATH b ${TOP} ${dir})
          message("${what}: ${name} is in ${a}/ and in ${b}/")
          math(EXPR clashes "${clashes} + 1")
        endif()
      else()
        set(found_${key} ${dir})
      endif()
    endforeach()
  endforeach()
  math(EXPR compiles "${compiles} + 1")
  set(clashes ${clashes} PARENT_SCOPE)
  set(compiles ${compiles} PARENT_SCOPE)
endfunction()

get_filename_component(TOP ${TOP} REALPATH)
file(READ ${COMPILE_COMMANDS} database)
string(JSON count LENGTH "${database}")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON source GET "${database}" ${i} file)
  string(JSON command GET "${database}" ${i} command)
  separate_arguments(words UNIX_COMMAND "${command}")
  set(includes)
  foreach(word ${words})
    if(word MATCHES "^-I(.+)$")
      list(APPEND includes ${CMAKE_MATCH_1})
    endif()
  endforeach()
  file(RELATIVE_PATH shown ${TOP} ${source})
  check_compile(${shown} ${source} ${includes})
endforeach()

if(DEFINED EXTRA_NAME)
  string(REPLACE ":" ";" EXTRA_INCLUDES "${EXTRA_INCLUDES}")
  string(REPLACE ":" ";" EXTRA_SOURCES "${EXTRA_SOURCES}")
  foreach(source ${EXTRA_SOURCES})
    file(RELATIVE_PATH shown ${TOP} ${source})
    check_compile("${EXTRA_NAME} ${shown}" ${source} ${EXTRA_INCLUDES})
  endforeach()
endif()

if(clashes GREATER 0)
  message(FATAL_ERROR "${clashes} header names that a compile can find in two folders")
endif()
message("${compiles} compiles: every header name they can see is in one folder")
