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

# The stand-in client: orlimclient.dll, from the Linux build's sources but for the stand-ins of the
# system itself (BSTR, critical sections, module names: the system has them) and three pieces on
# the platform's own equivalents (client/win32): text measurement on GDI over the pinned font files,
# time texts from the system's locale data, photos decoded by WIC. The snapshot renderer and the
# simulator stay on Linux (cairo, pango, librsvg). Every symbol is exported, as the client's library
# serves the module and the tests alike.
set(client_dir ${CMAKE_CURRENT_SOURCE_DIR}/client)
set(client_sources "")
foreach(dir record win utils host services lum)
  file(GLOB found CONFIGURE_DEPENDS ${client_dir}/${dir}/*.cpp)
  list(APPEND client_sources ${found})
endforeach()
list(REMOVE_ITEM client_sources ${client_dir}/win/bstr.cpp ${client_dir}/win/sync.cpp ${client_dir}/win/system.cpp
     ${client_dir}/lum/fonts.cpp ${client_dir}/lum/photo.cpp ${client_dir}/utils/timelocalisation.cpp)
list(APPEND client_sources ${client_dir}/win32/fonts.cpp ${client_dir}/win32/photo.cpp
     ${client_dir}/win32/timelocalisation.cpp ${client_dir}/win32/debugoutput.cpp)
add_library(orlimclient SHARED ${client_sources})
set_target_properties(orlimclient PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
ch_warnings(orlimclient)
ch_write_font_table(${CMAKE_CURRENT_BINARY_DIR}/generated/client/lum/pinnedfonts.h)
target_include_directories(orlimclient PUBLIC ${CH_PLATFORM_DIR} ${CMAKE_CURRENT_SOURCE_DIR}
                           PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_compile_definitions(orlimclient PUBLIC UNICODE _UNICODE)
target_link_libraries(orlimclient PRIVATE ch_pugixml ch_sqlite3 ${CH_SYSTEM_LIBRARIES} gdi32 windowscodecs)
target_link_options(orlimclient PRIVATE ${CH_WINDOWS_LINK} -Wl,--export-all-symbols -Wl,--exclude-libs,ALL
                    -Wl,--no-undefined)

# The module.
add_library(CallHistoryPlugin SHARED)
foreach(dir plugin util tab panel item dialpad detailview resources)
  add_subdirectory(${dir})
endforeach()
# The module's code is compiled once, for the DLL and for the test program that links it in
# (pluginunit_tests); the DLL keeps its resource script.
get_target_property(module_sources CallHistoryPlugin SOURCES)
set(module_code ${module_sources})
list(FILTER module_code EXCLUDE REGEX "\\.rc$")
list(FILTER module_sources INCLUDE REGEX "\\.rc$")
set_property(TARGET CallHistoryPlugin PROPERTY SOURCES ${module_sources})
add_library(chwholemodule OBJECT ${module_code})
ch_warnings(chwholemodule)
target_include_directories(chwholemodule PRIVATE ${CH_PLATFORM_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(chwholemodule PRIVATE UNICODE _UNICODE)
target_link_libraries(chwholemodule PUBLIC orlimclient ${CH_SYSTEM_LIBRARIES})
target_link_libraries(CallHistoryPlugin PRIVATE chwholemodule)
set_target_properties(CallHistoryPlugin PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
target_link_libraries(CallHistoryPlugin PRIVATE orlimclient ${CH_SYSTEM_LIBRARIES})
target_link_options(CallHistoryPlugin PRIVATE ${CH_WINDOWS_LINK} -Wl,--no-undefined)

# Loads the DLL by LoadLibraryW and calls its entry points (and checks the host interfaces' slots).
add_executable(ch_dllprobe ${CMAKE_CURRENT_SOURCE_DIR}/client/win32/dllprobe.cpp)
ch_warnings(ch_dllprobe)
target_include_directories(ch_dllprobe PRIVATE ${CH_PLATFORM_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ch_dllprobe PRIVATE ${CH_SYSTEM_LIBRARIES})
target_link_options(ch_dllprobe PRIVATE ${CH_WINDOWS_LINK} -municode)
add_dependencies(ch_dllprobe CallHistoryPlugin orlimclient)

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
# The test folders of the Linux suite that run under wine as well.
set(CH_WINDOWS_TEST_FOLDERS plugin dialpad tab item detailview panel lum)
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
    ${tests}/util/timer_test.cpp ${tests}/util/slabpool_test.cpp ${tests}/concurrency/slabpool_threads_test.cpp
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
    ${CMAKE_CURRENT_SOURCE_DIR}/util/slabpool.cpp
    # The client's portable pieces: strings, the UI language, the toolkit's resource reader.
    ${client}/utils/stringutils.cpp ${client}/utils/phonenumbertypesstrings.cpp ${client}/host/uilanguage.cpp
    ${client}/lum/resourcetable.cpp ${client}/lum/bundleparser.cpp ${client}/lum/resourcemodel.cpp
    ${client}/lum/nativewindow.cpp
    # The module loader, and the steered calls the test support points the module's imports at.
    ${client}/host/moduleimage.cpp ${client}/host/importredirect.cpp ${client}/win32/debugoutput.cpp
    ${client}/win/debuggeroutput.cpp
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
  add_dependencies(windows_unit_tests CallHistoryPlugin orlimclient)
  target_link_libraries(windows_unit_tests PRIVATE gtest_main ch_pugixml ch_sqlite3 ${CH_SYSTEM_LIBRARIES})
  target_link_options(windows_unit_tests PRIVATE ${CH_WINDOWS_LINK})
  include(GoogleTest)
  gtest_discover_tests(windows_unit_tests TEST_PREFIX "windows." DISCOVERY_TIMEOUT 120
                       PROPERTIES TIMEOUT 300)

  # The folders whose tests boot the whole stand-in client (orlimclient.dll) and load the module, one
  # program each as on Linux, beside the client's DLL (its installation folder, with the key tones).
  file(GLOB support_sources CONFIGURE_DEPENDS ${tests}/support/*.cpp)
  add_library(chtestsupport STATIC ${support_sources})
  ch_warnings(chtestsupport)
  target_link_libraries(chtestsupport PUBLIC orlimclient gtest ole32 windowscodecs)
  target_compile_definitions(chtestsupport PUBLIC CH_MODULE_PATH="$<TARGET_FILE:CallHistoryPlugin>"
                             CH_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  add_dependencies(chtestsupport CallHistoryPlugin chdialsounds)
  # One program for a test folder, named and labelled as on Linux: ch_windows_test_program(folder
  # SOURCES ... [LIBRARIES ...] [LEFT_OUT test ...]), LEFT_OUT naming the single tests that cannot
  # run under wine.
  function(ch_windows_test_program folder)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;LEFT_OUT")
    set(filter "*")
    if(arg_LEFT_OUT)
      list(JOIN arg_LEFT_OUT ":" left_out)
      set(filter "-${left_out}")
    endif()
    set(target ${folder}_tests)
    add_executable(${target} ${arg_SOURCES})
    ch_warnings(${target})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} chtestsupport gtest_main)
    target_link_options(${target} PRIVATE ${CH_WINDOWS_LINK})
    # Each test takes well under a second: a test that hangs ends within a minute, not the run.
    gtest_discover_tests(${target} TEST_PREFIX "${folder}." TEST_FILTER "${filter}" DISCOVERY_TIMEOUT 120
                         PROPERTIES LABELS "${folder}" TIMEOUT 60)
  endfunction()
  foreach(folder IN LISTS CH_WINDOWS_TEST_FOLDERS)
    file(GLOB sources CONFIGURE_DEPENDS ${tests}/${folder}/*_test.cpp)
    ch_windows_test_program(${folder} SOURCES ${sources})
  endforeach()

  # The client's and the concurrency tests that boot the whole stand-in client. Left on Linux:
  # client/windows_test (it tests the POSIX stand-ins of the Windows calls themselves) and
  # client/historyfaults_test (a second process by posix_spawn, POSIX file modes, SIGKILL).
  ch_windows_test_program(client SOURCES ${tests}/client/contactdirectory_test.cpp ${tests}/client/hostlevels_test.cpp
                          ${tests}/client/timetexts_test.cpp
    # ICU's texts: its words for yesterday in each language, Arabic-Indic digits, the Japanese
    # morning and afternoon before the time. The Windows client takes the system's locale data,
    # which names no relative day and writes those otherwise.
    LEFT_OUT TimeTexts.EveryLanguageTheModuleShipsHasItsOwnTexts
             TimeTexts.GermanArabicAndJapaneseReadAsTheirReadersExpect
             TimeTexts.TheClockSettingHoldsWhateverTheLanguage)
  ch_windows_test_program(concurrency SOURCES ${tests}/concurrency/avatarnotify_test.cpp
                          ${tests}/concurrency/recording_stress_test.cpp ${tests}/concurrency/refreshtimer_test.cpp)

  # The module's code linked into the test program itself, as on Linux: the whole module for the
  # plug-in object's own operations (pluginunit: chwholemodule, the DLL's own objects), the row's
  # code for the row objects (itemunit).
  # That code calls the real system in a program; its steered calls are pointed at the stand-in's
  # in the program's own import table (tests/windows/steeredmodulecode.cpp).
  # The module's resources go into the program's own: the program's image is the module's there
  # (tests/windows/programmodule.cpp).
  get_property(resource_script GLOBAL PROPERTY CH_RESOURCE_SCRIPT)
  get_property(resource_inputs GLOBAL PROPERTY CH_RESOURCE_INPUTS)
  set_source_files_properties(${resource_script} PROPERTIES OBJECT_DEPENDS "${resource_inputs}")
  file(GLOB sources CONFIGURE_DEPENDS ${tests}/pluginunit/*_test.cpp)
  ch_windows_test_program(pluginunit SOURCES ${sources} ${resource_script} ${tests}/windows/programmodule.cpp
                          ${tests}/windows/steeredmodulecode.cpp LIBRARIES chwholemodule)

  file(GLOB item_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/item/*.cpp)
  add_library(chitemunits STATIC ${item_sources} ${CMAKE_CURRENT_SOURCE_DIR}/panel/callhistorylistctrlview.cpp
              ${tests}/itemunit/tabmanagerstub.cpp ${CMAKE_CURRENT_SOURCE_DIR}/plugin/log.cpp
              ${CMAKE_CURRENT_SOURCE_DIR}/plugin/globals.cpp ${CMAKE_CURRENT_SOURCE_DIR}/util/slabpool.cpp)
  ch_warnings(chitemunits)
  target_link_libraries(chitemunits PUBLIC orlimclient ${CH_SYSTEM_LIBRARIES})
  # Its unit tests of the display text run in windows_unit_tests.
  ch_windows_test_program(itemunit SOURCES ${tests}/itemunit/rowrecord_test.cpp ${tests}/windows/steeredmodulecode.cpp
                          LIBRARIES chitemunits)
endif()
