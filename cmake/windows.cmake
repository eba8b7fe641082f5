# The Windows build (cmake/mingw-w64.cmake): the module as CallHistoryPlugin.dll from the same
# sources as the Linux module. The platform headers take the Windows SDK's declarations under _WIN32;
# the client's own surface is imported from orlimclient.dll.
enable_language(RC)

# Programs of this build run under wine, in a wine prefix of the build tree's own.
find_program(CH_WINE wine)
set(CH_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_SOURCE_DIR}/cmake/wine-run.sh ${CH_WINE_PREFIX})

set(CH_PLATFORM_DIR ${CMAKE_CURRENT_SOURCE_DIR}/platform)
# The runtime goes into each binary, so what ships imports only system DLLs and the client's.
set(CH_WINDOWS_LINK -static -static-libgcc -static-libstdc++)
# What the module may import besides the client: the system's DLLs.
set(CH_SYSTEM_LIBRARIES kernel32 user32 oleaut32 ole32 uuid bcrypt)
include(cmake/windows-thirdparty.cmake)

# The client's surface. Until the stand-in client builds for Windows, its exports come from the
# module's own objects: every symbol they use that the system and the runtime do not define.
add_library(CallHistoryPluginObjects OBJECT)
add_library(CallHistoryPlugin SHARED)
add_subdirectory(plugin)
add_subdirectory(util)
add_subdirectory(tab)
add_subdirectory(panel)
add_subdirectory(item)
add_subdirectory(dialpad)
add_subdirectory(detailview)
get_target_property(module_sources CallHistoryPlugin SOURCES)
set_property(TARGET CallHistoryPlugin PROPERTY SOURCES "")
target_sources(CallHistoryPluginObjects PRIVATE ${module_sources})
ch_warnings(CallHistoryPluginObjects)
target_include_directories(CallHistoryPluginObjects PRIVATE ${CH_PLATFORM_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(CallHistoryPluginObjects PRIVATE UNICODE _UNICODE)

set(surface_script ${CMAKE_CURRENT_SOURCE_DIR}/cmake/clientsurface.cmake)
set(surface_def ${CMAKE_CURRENT_BINARY_DIR}/surface/orlimclient.def)
set(stub_def ${CMAKE_CURRENT_BINARY_DIR}/surface/orlimclient_stub.def)
set(surface_libraries ${CH_SYSTEM_LIBRARIES} stdc++ gcc gcc_eh mingw32 mingwex moldname msvcrt winpthread
                      advapi32 shell32 dllcrt2.o crtbegin.o crtend.o)
string(REPLACE ";" "|" surface_libraries_arg "${surface_libraries}")
foreach(def IN ITEMS surface_def stub_def)
  set(stub_arg "")
  if(def STREQUAL "stub_def")
    set(stub_arg -DSTUB=chClientUnavailable)
  endif()
  add_custom_command(OUTPUT ${${def}}
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DCXX=${CMAKE_CXX_COMPILER}
            "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:CallHistoryPluginObjects>,|>" "-DLIBRARIES=${surface_libraries_arg}"
            -DDLL=orlimclient.dll -DOUT=${${def}} ${stub_arg} -P ${surface_script}
    DEPENDS CallHistoryPluginObjects $<TARGET_OBJECTS:CallHistoryPluginObjects> ${surface_script}
    VERBATIM)
endforeach()

set(client_import_lib ${CMAKE_CURRENT_BINARY_DIR}/surface/liborlimclient.dll.a)
add_custom_command(OUTPUT ${client_import_lib}
  COMMAND ${CMAKE_DLLTOOL} -d ${surface_def} -D orlimclient.dll -l ${client_import_lib}
  DEPENDS ${surface_def} VERBATIM)
add_custom_target(orlimclient_surface DEPENDS ${client_import_lib} ${stub_def})
add_library(orlimclient_import INTERFACE)
add_dependencies(orlimclient_import orlimclient_surface)
target_link_libraries(orlimclient_import INTERFACE ${client_import_lib})

# A client DLL that only loads: every export stops the process. It lets the module's entry points
# be called under wine before the stand-in client runs there.
add_library(orlimclient_stub SHARED ${CMAKE_CURRENT_SOURCE_DIR}/client/win32/unavailable.cpp ${stub_def})
set_target_properties(orlimclient_stub PROPERTIES OUTPUT_NAME orlimclient PREFIX "")
target_link_options(orlimclient_stub PRIVATE ${CH_WINDOWS_LINK})

# The module.
target_sources(CallHistoryPlugin PRIVATE $<TARGET_OBJECTS:CallHistoryPluginObjects>
)
add_subdirectory(resources)
set_target_properties(CallHistoryPlugin PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
target_link_libraries(CallHistoryPlugin PRIVATE orlimclient_import ${CH_SYSTEM_LIBRARIES})
target_link_options(CallHistoryPlugin PRIVATE ${CH_WINDOWS_LINK} -Wl,--no-undefined)

# Loads the DLL by LoadLibraryW and calls its entry points (and checks the host interfaces' slots).
add_executable(ch_dllprobe ${CMAKE_CURRENT_SOURCE_DIR}/client/win32/dllprobe.cpp)
ch_warnings(ch_dllprobe)
target_include_directories(ch_dllprobe PRIVATE ${CH_PLATFORM_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ch_dllprobe PRIVATE ${CH_SYSTEM_LIBRARIES})
target_link_options(ch_dllprobe PRIVATE ${CH_WINDOWS_LINK} -municode)
add_dependencies(ch_dllprobe CallHistoryPlugin orlimclient_stub)

# The suite of the Windows build runs through wine (CMAKE_CROSSCOMPILING_EMULATOR).
enable_testing()
string(REPLACE ";" "|" system_dlls
       "kernel32.dll;user32.dll;oleaut32.dll;ole32.dll;bcrypt.dll;msvcrt.dll;advapi32.dll;orlimclient.dll")
add_test(NAME windows.exports
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:CallHistoryPlugin>
                 "-DEXPORTS=DllGetClassObject|DllCanUnloadNow|DllRegisterServer|DllUnregisterServer"
                 "-DIMPORTS=${system_dlls}" -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/checkexports.cmake)
add_test(NAME windows.dllprobe COMMAND ch_dllprobe CallHistoryPlugin.dll WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
set_tests_properties(windows.dllprobe PROPERTIES TIMEOUT 300)

# The tests that run under wine, from the same test sources as on Linux: the module's pieces that
# need no window of the toolkit (display text over UTF-16, cipher on CNG, secure string, timer
# service), the toolkit's resource reader, the module loader and the import redirection, and the
# client's services that need no window (history store and service on SQLite, strings, telephony,
# configuration, timer queues). googletest is Debian's own source package (googletest, in
# /usr/src/googletest), built with this toolchain, as are SQLite and pugixml (windows-thirdparty.cmake).
set(CH_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "googletest's sources")
if(NOT (EXISTS ${CH_GOOGLETEST_SOURCE}/CMakeLists.txt AND CH_WINE AND TARGET ch_sqlite3 AND TARGET ch_pugixml))
  message(WARNING "No tests under wine: they need wine, googletest in ${CH_GOOGLETEST_SOURCE} and the "
                  "sqlite3 and pugixml sources in ${CH_THIRDPARTY_DIR} (./run windows fetches them)")
else()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${CH_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  set(tests ${CMAKE_CURRENT_SOURCE_DIR}/tests)
  set(client ${CMAKE_CURRENT_SOURCE_DIR}/client)
  add_executable(windows_unit_tests
    ${tests}/itemunit/textunits_test.cpp ${tests}/itemunit/displaytext_test.cpp
    ${tests}/util/cipher_test.cpp ${tests}/util/securestring_test.cpp ${tests}/util/securestring_alloc_test.cpp
    ${tests}/util/timer_test.cpp
    ${tests}/resources/resourceforms_test.cpp ${tests}/resources/bundle_test.cpp
    ${tests}/client/moduleimage_test.cpp ${tests}/client/steeredtime_test.cpp
    ${tests}/client/historystore_test.cpp ${tests}/client/historyservice_test.cpp
    ${tests}/client/pendingjournal_test.cpp ${tests}/client/strings_test.cpp
    ${tests}/client/telephonyutils_test.cpp ${tests}/client/configservice_test.cpp
    ${tests}/client/avatartexts_test.cpp ${tests}/client/sounds_test.cpp
    ${tests}/concurrency/historystorethread_test.cpp ${tests}/concurrency/telephonythread_test.cpp
    ${tests}/concurrency/timerqueue_test.cpp ${tests}/concurrency/timerqueueidle_test.cpp
    ${tests}/concurrency/timerservice_test.cpp
    ${tests}/windows/importredirect_test.cpp ${tests}/windows/steeredprogram.cpp ${tests}/windows/nativewindow_test.cpp
    ${tests}/support/records.cpp ${tests}/support/moduleresources.cpp
    # The module's pieces under test.
    ${CMAKE_CURRENT_SOURCE_DIR}/item/displaytext.cpp ${CMAKE_CURRENT_SOURCE_DIR}/util/cipher_cng.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/util/securestring.cpp ${CMAKE_CURRENT_SOURCE_DIR}/util/timer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/util/mutex.cpp ${CMAKE_CURRENT_SOURCE_DIR}/util/conditionvariable.cpp
    # The client's portable pieces: strings, the UI language, the toolkit's resource reader.
    ${client}/utils/stringutils.cpp ${client}/utils/phonenumbertypesstrings.cpp ${client}/host/uilanguage.cpp
    ${client}/lum/resourcetable.cpp ${client}/lum/bundleparser.cpp ${client}/lum/resourcemodel.cpp
    ${client}/lum/nativewindow.cpp
    # The module loader, and the steered calls the test support points the module's imports at.
    ${client}/host/moduleimage.cpp ${client}/host/importredirect.cpp
    ${client}/win/steered.cpp ${client}/win/clock.cpp ${client}/win/timerqueue.cpp ${client}/win/messageloop.cpp
    # The services without windows: the history store on SQLite and its journal, the history,
    # contact, configuration and telephony services, the secure string's decryption on CNG.
    ${client}/services/historystore.cpp ${client}/services/pendingjournal.cpp ${client}/services/historywrite.cpp
    ${client}/services/storagefaults.cpp ${client}/services/objects.cpp ${client}/services/contactdirectory.cpp
    ${client}/services/services.cpp ${client}/services/historystorethread.cpp ${client}/services/securestring.cpp
    ${client}/record/transcript.cpp ${client}/utils/featuresetlifecyclelistener.cpp ${client}/utils/fileutils.cpp
    ${client}/utils/presenceutils.cpp ${client}/utils/telephonyutils.cpp ${client}/utils/systemutils.cpp)
  # The client's key tones in its installation folder (the test program's), made by the generator
  # under wine as the Linux build makes them.
  add_executable(chdtmfgen ${client}/sounds/dtmfgen.cpp)
  ch_warnings(chdtmfgen)
  target_link_options(chdtmfgen PRIVATE ${CH_WINDOWS_LINK})
  set(dial_sounds_dir ${CMAKE_BINARY_DIR}/Sounds/DialSound)
  set(dial_sounds "")
  foreach(key 1 2 3 4 5 6 7 8 9 0 star pound)
    list(APPEND dial_sounds ${dial_sounds_dir}/dtmf${key}.wav)
  endforeach()
  add_custom_command(OUTPUT ${dial_sounds}
                     COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:chdtmfgen> ${dial_sounds_dir}
                     DEPENDS chdtmfgen COMMENT "Key tones into ${dial_sounds_dir}" VERBATIM)
  add_custom_target(chdialsounds ALL DEPENDS ${dial_sounds})
  add_dependencies(windows_unit_tests chdialsounds)
  # The resource-form test's own resources, written by the same script writer as the module's.
  include(cmake/rcscript.cmake)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/tests/resources/forms/forms.manifest form_lines ENCODING UTF-8)
  set(form_entries "")
  foreach(line IN LISTS form_lines)
    if(NOT line MATCHES "^[ \t]*(#|$)")
      string(REGEX REPLACE "\t([^\t]*)$" "\t${CMAKE_CURRENT_SOURCE_DIR}/tests/resources/forms/\\1" line "${line}")
      list(APPEND form_entries "${line}")
    endif()
  endforeach()
  set(forms_script ${CMAKE_BINARY_DIR}/resourceforms.rc)
  ch_write_resource_script(${forms_script} form_inputs ${form_entries})
  target_sources(windows_unit_tests PRIVATE ${forms_script})
  ch_warnings(windows_unit_tests)
  target_include_directories(windows_unit_tests PRIVATE ${CH_PLATFORM_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(windows_unit_tests PRIVATE CH_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
                             CH_MODULE_PATH="$<TARGET_FILE:CallHistoryPlugin>")
  add_dependencies(windows_unit_tests CallHistoryPlugin orlimclient_stub)
  target_link_libraries(windows_unit_tests PRIVATE gtest_main ch_pugixml ch_sqlite3 ${CH_SYSTEM_LIBRARIES})
  target_link_options(windows_unit_tests PRIVATE ${CH_WINDOWS_LINK})
  include(GoogleTest)
  gtest_discover_tests(windows_unit_tests TEST_PREFIX "windows." DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300)
endif()
