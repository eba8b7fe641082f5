# Third-party code of the Windows build, from Debian's own source packages as `apt-get source`
# unpacks them (./run windows does so into CH_THIRDPARTY_DIR), compiled with the mingw toolchain:
#   ch_sqlite3  SQLite, from the amalgamation its source tree generates with the host's compiler and tclsh
#   ch_pugixml  pugixml
# A package whose sources are missing leaves its target undefined.
set(CH_THIRDPARTY_DIR ${CMAKE_BINARY_DIR}/thirdparty CACHE PATH
    "Debian source packages unpacked by apt-get source (sqlite3-*, pugixml-*)")

function(ch_source_package out name)
  file(GLOB found LIST_DIRECTORIES true ${CH_THIRDPARTY_DIR}/${name}-[0-9]*)
  list(FILTER found EXCLUDE REGEX "\\.(dsc|tar\\..*)$")
  list(SORT found)
  set(dir "")
  if(found)
    list(GET found -1 dir)
  endif()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

ch_source_package(CH_SQLITE_SOURCE sqlite3)
ch_source_package(CH_PUGIXML_SOURCE pugixml)

if(CH_SQLITE_SOURCE)
  # The tree has the parser grammar and the code generators, not sqlite3.c: its own build makes
  # the amalgamation with the host's C compiler (lemon, mkkeywordhash) and tclsh.
  find_program(CH_HOST_CC NAMES gcc cc REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  find_program(CH_TCLSH NAMES tclsh tclsh8.6 REQUIRED NO_CMAKE_FIND_ROOT_PATH)
  set(amalgamation ${CMAKE_BINARY_DIR}/sqlite3-amalgamation)
  add_custom_command(OUTPUT ${amalgamation}/sqlite3.c ${amalgamation}/sqlite3.h
    COMMAND ${CMAKE_COMMAND} -E make_directory ${amalgamation}
    COMMAND ${CMAKE_COMMAND} -E chdir ${amalgamation} ${CMAKE_COMMAND} -E env CC=${CH_HOST_CC} TCLSH_CMD=${CH_TCLSH}
            sh ${CH_SQLITE_SOURCE}/configure --disable-tcl --disable-readline -q
    COMMAND ${CMAKE_COMMAND} -E chdir ${amalgamation} make -s sqlite3.c
    DEPENDS ${CH_SQLITE_SOURCE}/manifest
    COMMENT "SQLite amalgamation from ${CH_SQLITE_SOURCE}"
    VERBATIM)
  add_library(ch_sqlite3 STATIC ${amalgamation}/sqlite3.c)
  # The client opens connections from several threads; no extensions are loaded.
  target_compile_definitions(ch_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION)
  target_compile_options(ch_sqlite3 PRIVATE -w)
  target_include_directories(ch_sqlite3 SYSTEM INTERFACE ${amalgamation})
endif()

if(CH_PUGIXML_SOURCE)
  add_library(ch_pugixml STATIC ${CH_PUGIXML_SOURCE}/src/pugixml.cpp)
  target_compile_options(ch_pugixml PRIVATE -w)
  target_include_directories(ch_pugixml SYSTEM PUBLIC ${CH_PUGIXML_SOURCE}/src)
endif()
