# Pieces of the Windows cross build (toolchain file cmake/mingw-w64-i686.cmake,
# preset "windows"): header-only libraries and GoogleTest for the MinGW
# compiler, and the module's resource script.
if(NOT (WIN32 AND CMAKE_CROSSCOMPILING))
  return()
endif()

enable_language(RC)

# Header-only libraries of the build machine, copied into the build folder.
# Putting /usr/include itself on the MinGW include path would mix glibc's
# headers into the Windows build.
set(ORBISFOLD_STAGED_INCLUDE ${CMAKE_BINARY_DIR}/staged-include)
foreach(folder nlohmann CLI)
  if(EXISTS /usr/include/${folder} AND NOT EXISTS ${ORBISFOLD_STAGED_INCLUDE}/${folder})
    file(COPY /usr/include/${folder} DESTINATION ${ORBISFOLD_STAGED_INCLUDE})
  endif()
endforeach()
if(NOT EXISTS ${ORBISFOLD_STAGED_INCLUDE}/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found in /usr/include (Debian package nlohmann-json3-dev)")
endif()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${ORBISFOLD_STAGED_INCLUDE})

# orbisfold_windows_command(): orbisfold.exe. The picture library is not
# built for Windows (OpenImageIO has no MinGW build): the command reads and
# writes PNG files with its own code over MinGW's zlib (Debian package
# libz-mingw-w64-dev; no libdeflate there, so its zlib paths are the ones
# used), and says so for any other format. The glTF model and its 3D check
# page need TinyGLTF and the page's npm bundle: host/model/*_win32.cpp and
# host/app/view_command_win32.cpp stand for them and say the feature is not
# in the Windows build.
function(orbisfold_windows_command)
  set(sources ${ORBISFOLD_APP_SOURCES})
  list(FILTER sources EXCLUDE REGEX "/host/app/view_command\\.cpp$")
  if(NOT EXISTS ${ORBISFOLD_STAGED_INCLUDE}/CLI/CLI.hpp)
    message(FATAL_ERROR "CLI/CLI.hpp not found in /usr/include (Debian package libcli11-dev)")
  endif()
  if(NOT TARGET CLI11::CLI11)
    add_library(CLI11::CLI11 INTERFACE IMPORTED)
    set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${ORBISFOLD_STAGED_INCLUDE})
  endif()
  file(GLOB model CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/host/model/*_win32.cpp)
  add_library(orbisfold_model STATIC ${model})
  target_link_libraries(orbisfold_model PUBLIC orbisfold_files PRIVATE orbisfold_warnings)
  add_executable(orbisfold_cli ${sources})
  set_target_properties(orbisfold_cli PROPERTIES OUTPUT_NAME orbisfold)
  target_compile_definitions(orbisfold_cli PRIVATE ORBISFOLD_VERSION="${PROJECT_VERSION}"
                             ORBISFOLD_DEFAULT_MODULE="$<TARGET_FILE_NAME:orbisfold_module>")
  target_link_libraries(orbisfold_cli PRIVATE orbisfold_model orbisfold_files orbisfold_processes
                        orbisfold_host orbisfold_warnings CLI11::CLI11 nlohmann_json::nlohmann_json)
  # Large address aware: 4 GB of address space instead of 2 on 64-bit
  # Windows, for pictures of more than about 10000 x 10000 pixels (a 64-bit
  # program has the whole address space anyway).
  target_link_options(orbisfold_cli PRIVATE -Wl,--no-insert-timestamp)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(orbisfold_cli PRIVATE -Wl,--large-address-aware)
  endif()
  # SSE2 for the command's vector loops, as the module has it.
  target_link_libraries(orbisfold_cli PRIVATE orbisfold_exact_fp)
  add_dependencies(orbisfold_cli orbisfold_module)
endfunction()

# GoogleTest built from Debian's sources with the cross compiler.
macro(orbisfold_cross_googletest)
  set(ORBISFOLD_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the cross build")
  if(NOT EXISTS ${ORBISFOLD_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "no GoogleTest sources in ${ORBISFOLD_GOOGLETEST_SOURCE} (Debian package googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(${ORBISFOLD_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Newer GoogleTest sources name their targets GTest::... themselves.
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  if(NOT TARGET GTest::gmock)
    add_library(GTest::gmock ALIAS gmock)
  endif()
  # Every test program waits at its exit for threads still starting up,
  # which wine can otherwise crash on (see the file).
  add_library(orbisfold_exit_after_thread_start OBJECT
              ${PROJECT_SOURCE_DIR}/tests/support/exit_after_thread_start_win32.cpp)
  target_sources(gtest_main INTERFACE $<TARGET_OBJECTS:orbisfold_exit_after_thread_start>)
endmacro()

# The resource script, written from the module's resource data by the same
# writer as on Linux, compiled for the build machine.
find_program(ORBISFOLD_BUILD_MACHINE_CXX NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(GLOB ORBISFOLD_RESOURCE_DATA_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/resources/*.cpp)
set(ORBISFOLD_RESOURCE_WRITER ${CMAKE_BINARY_DIR}/write_resource_script_native)
set(ORBISFOLD_RESOURCE_SCRIPT ${CMAKE_BINARY_DIR}/orbisfold.rc)
add_custom_command(
  OUTPUT ${ORBISFOLD_RESOURCE_WRITER}
  COMMAND ${ORBISFOLD_BUILD_MACHINE_CXX} -std=c++17 -O1 -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}
          ${PROJECT_SOURCE_DIR}/scripts/write_resource_script.cpp ${ORBISFOLD_RESOURCE_DATA_SOURCES}
          -o ${ORBISFOLD_RESOURCE_WRITER}
  DEPENDS ${PROJECT_SOURCE_DIR}/scripts/write_resource_script.cpp
          ${PROJECT_SOURCE_DIR}/scripts/resource_script.h ${ORBISFOLD_RESOURCE_DATA_SOURCES}
  IMPLICIT_DEPENDS CXX ${PROJECT_SOURCE_DIR}/scripts/write_resource_script.cpp
  COMMENT "Building the resource script writer for the build machine")
# The 64-bit module's property list names its entry point under the 64-bit
# code property; everything else in the script is the same.
set(ORBISFOLD_RESOURCE_ARCHITECTURE "")
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ORBISFOLD_RESOURCE_ARCHITECTURE --x64)
endif()
add_custom_command(
  OUTPUT ${ORBISFOLD_RESOURCE_SCRIPT}
  COMMAND ${ORBISFOLD_RESOURCE_WRITER} ${ORBISFOLD_RESOURCE_ARCHITECTURE} ${ORBISFOLD_RESOURCE_SCRIPT}
  DEPENDS ${ORBISFOLD_RESOURCE_WRITER}
  COMMENT "Writing the module's resource script")

# orbisfold_windows_module(TARGET): ORBISFOLD.8bf, with its resources, the
# entry points exported under their plain names, the runtimes linked in,
# and no time stamp, so the same sources give the same file.
# NAME and DEF are for the test-only build below.
function(orbisfold_windows_module target)
  cmake_parse_arguments(PARSE_ARGV 1 module "" "NAME;DEF" "")
  # ENTRYPOINT is cdecl and already plain; the dialog procedure is stdcall,
  # which the compiler decorates as OrbisfoldProc@16.
  set(def ${PROJECT_SOURCE_DIR}/src/plugin/exports.def)
  set(name ORBISFOLD)
  if(module_DEF)
    set(def ${module_DEF})
    set(name ${module_NAME})
  endif()
  target_sources(${target} PRIVATE ${ORBISFOLD_RESOURCE_SCRIPT} ${def})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name} SUFFIX .8bf PREFIX "")
  target_link_options(${target} PRIVATE -static -Wl,--no-undefined -Wl,--no-insert-timestamp
                      -Wl,--enable-stdcall-fixup)
  target_link_libraries(${target} PRIVATE version user32 gdi32 kernel32)
endfunction()

# ORBISFOLD_HOOKED.8bf: a test-only build of the module, never installed.
# The same core, linked the same way, plus an operator new of its own and
# two exports under test-only names (tests/support/hooked_module), through
# which the Windows suites fail and count the module's allocations. The
# shipped ORBISFOLD.8bf is built without them.
function(orbisfold_windows_hooked_module)
  set(folder ${PROJECT_SOURCE_DIR}/tests/support/hooked_module)
  add_library(orbisfold_hooked_module MODULE ${folder}/test_hooks.cpp)
  target_link_libraries(orbisfold_hooked_module PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,orbisfold_core>"
                        orbisfold_warnings)
  orbisfold_windows_module(orbisfold_hooked_module NAME ORBISFOLD_HOOKED DEF ${folder}/test_hooks.def)
  foreach(suite test_e2e_run test_e2e_spine)
    if(TARGET ${suite})
      target_compile_definitions(${suite} PRIVATE
        ORBISFOLD_HOOKED_MODULE_PATH="$<TARGET_FILE:orbisfold_hooked_module>")
      add_dependencies(${suite} orbisfold_hooked_module)
    endif()
  endforeach()
endfunction()

# Suites that show dialogs or message boxes on the display: one at a time,
# since a window of another program would take the focus from a dialog
# while a script plays it.
set(ORBISFOLD_WINDOWS_DISPLAY_SUITES e2e_dialog e2e_spine ui e2e_command)

# Which test files run on Windows is said by their names: *_posix_test.cpp
# only on Linux, *_win32_test.cpp only on Windows, each with the reason in
# its opening comment (the CMakeLists.txt test loop).

# Under wine every run of the command starts a Windows process, so its
# whole suite takes minutes on two cores: by default it runs its smoke
# table, the cases marked ORBISFOLD_SMOKE beside them (tests/support/smoke.h),
# a case of every behaviour (PNG bakes and their bytes, options, bad and
# damaged input, output safety, batch names and parallel runs, bands,
# action files and dialog scripts, hostinfo, module trust, special files,
# cancel, the Linux-only refusals); ORBISFOLD_WINDOWS_FULL=ON (set by
# scripts/test_windows.sh from the variable of that name) runs all of it.
option(ORBISFOLD_WINDOWS_FULL "Run every case of the command's suites under wine" OFF)
# The command's dialog scripts play real dialogs: those cases take the
# display one at a time, with the dialog suites.
set(ORBISFOLD_WINDOWS_DISPLAY_CASES_host_app DialogScriptCli)

# orbisfold_windows_cli_tests(): what the command's suites need on Windows:
# zlib for their own PNG files, the helper that sends console control
# events, and a DLL whose start-up code leaves a mark.
function(orbisfold_windows_cli_tests)
  if(NOT TARGET test_host_app)
    return()
  endif()
  find_package(ZLIB REQUIRED)
  add_executable(send_console_event ${PROJECT_SOURCE_DIR}/tests/host/app/helpers/send_console_event_win32.cpp)
  target_link_options(send_console_event PRIVATE -static)
  add_library(start_up_mark MODULE ${PROJECT_SOURCE_DIR}/tests/host/app/helpers/start_up_mark_win32.cpp)
  set_target_properties(start_up_mark PROPERTIES PREFIX "" SUFFIX .8bf)
  target_link_options(start_up_mark PRIVATE -static)
  target_link_libraries(test_host_app PRIVATE orbisfold_processes ZLIB::ZLIB psapi)
  target_compile_definitions(test_host_app PRIVATE
    ORBISFOLD_SEND_CONSOLE_EVENT_PATH="$<TARGET_FILE:send_console_event>"
    ORBISFOLD_START_UP_MARK_MODULE="$<TARGET_FILE:start_up_mark>")
  add_dependencies(test_host_app send_console_event start_up_mark)
  # The suite's own code needs no optimisation (it only starts the command
  # and compares files): built in half the time.
  target_compile_options(test_host_app PRIVATE -O0)
endfunction()

# orbisfold_windows_test_hosts(): the host identification suite built again
# as two programs with version resources, one named as the Premiere row and
# one with another name (the plain test_host_version has none).
function(orbisfold_windows_test_hosts)
  if(NOT TARGET test_host_version)
    return()
  endif()
  # The suite's code is compiled once, into an object library that the
  # program without a version resource and the two with one all link.
  get_target_property(sources test_host_version SOURCES)
  add_library(test_host_version_objects OBJECT ${sources})
  foreach(property INCLUDE_DIRECTORIES LINK_LIBRARIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
    get_target_property(value test_host_version ${property})
    if(value)
      set_target_properties(test_host_version_objects PROPERTIES ${property} "${value}")
    endif()
  endforeach()
  set_property(TARGET test_host_version PROPERTY SOURCES $<TARGET_OBJECTS:test_host_version_objects>)
  foreach(variant premiere other)
    if(variant STREQUAL "premiere")
      set(name "Adobe Premiere")
      set(os 0x40000L)  # VOS_NT
    else()
      set(name "Orbisfold Test Host")
      set(os 0x4L)  # VOS__WINDOWS32
    endif()
    set(rc ${CMAKE_BINARY_DIR}/test_host_version_${variant}.rc)
    file(CONFIGURE OUTPUT ${rc} CONTENT "1 VERSIONINFO
FILEVERSION 6,5,0,0
PRODUCTVERSION 6,5,0,0
FILEOS ${os}
FILETYPE 0x1L
BEGIN
  BLOCK \"StringFileInfo\"
  BEGIN
    BLOCK \"040904b0\"
    BEGIN
      VALUE \"InternalName\", \"${name}\"
      VALUE \"FileDescription\", \"Orbisfold test host\"
    END
  END
  BLOCK \"VarFileInfo\"
  BEGIN
    VALUE \"Translation\", 0x409, 1200
  END
END
")
    set(target test_host_version_${variant})
    add_executable(${target} $<TARGET_OBJECTS:test_host_version_objects> ${rc})
    get_target_property(value test_host_version LINK_LIBRARIES)
    set_target_properties(${target} PROPERTIES LINK_LIBRARIES "${value}")
    add_dependencies(${target} orbisfold_module)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${variant}/")
  endforeach()
endfunction()

# orbisfold_windows_command_tests(): Ctrl-C of orbisfold.exe under wine,
# sent by a POSIX shell as a terminal sends it (tests/e2e_command).
function(orbisfold_windows_command_tests)
  if(NOT TARGET orbisfold_cli OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  add_test(NAME CommandUnderWine.CtrlCCancelsAndLeavesNothing
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e_command/cancel_under_wine.sh
                   ${CMAKE_BINARY_DIR}/command_cancel $<TARGET_FILE:orbisfold_cli>
                   ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(CommandUnderWine.CtrlCCancelsAndLeavesNothing PROPERTIES TIMEOUT 120)
endfunction()
