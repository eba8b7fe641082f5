# Writes the module definition file of the client's surface: every symbol the module's objects use
# that neither they nor the system and runtime libraries the DLL links define. On Windows those
# are the client's exports, which the module imports from its DLL.
#   cmake -DNM=... -DCXX=... -DOBJECTS=a.obj|b.obj -DLIBRARIES=kernel32|user32 -DDLL=orlimclient.dll
#         -DOUT=surface.def [-DSTUB=name] -P clientsurface.cmake
# With STUB, every export is an alias of that one function (a stand-in DLL that only loads).
cmake_minimum_required(VERSION 3.25)
foreach(var NM CXX OBJECTS LIBRARIES DLL OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "clientsurface.cmake: ${var} is not set")
  endif()
endforeach()

string(REPLACE "|" ";" OBJECTS "${OBJECTS}")
string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")

function(read_symbols out_defined out_undefined)
  execute_process(COMMAND ${NM} -g -P ${ARGN} OUTPUT_VARIABLE text ERROR_VARIABLE errors
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed: ${errors}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  set(defined "")
  set(undefined "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ ]+) ([A-Za-z])( |$)")
      if(CMAKE_MATCH_2 STREQUAL "U")
        list(APPEND undefined ${CMAKE_MATCH_1})
      else()
        list(APPEND defined ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  set(${out_defined} "${defined}" PARENT_SCOPE)
  set(${out_undefined} "${undefined}" PARENT_SCOPE)
endfunction()

read_symbols(own_defined own_undefined ${OBJECTS})

set(archives "")
foreach(library IN LISTS LIBRARIES)
  # A library by its name, or a start-up object (dllcrt2.o) by its file name.
  set(file lib${library}.a)
  if(library MATCHES "\\.o$")
    set(file ${library})
  endif()
  execute_process(COMMAND ${CXX} -print-file-name=${file} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "clientsurface.cmake: no ${file} for ${CXX}")
  endif()
  list(APPEND archives ${path})
endforeach()
read_symbols(system_defined ignored ${archives})

set(surface ${own_undefined})
list(REMOVE_DUPLICATES surface)
list(REMOVE_ITEM surface ${own_defined} ${system_defined})
list(SORT surface)

set(text "LIBRARY ${DLL}\nEXPORTS\n")
foreach(symbol IN LISTS surface)
  if(DEFINED STUB)
    string(APPEND text "    ${symbol}=${STUB}\n")
  else()
    string(APPEND text "    ${symbol}\n")
  endif()
endforeach()
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
list(LENGTH surface count)
message(STATUS "${DLL}: ${count} symbols")
