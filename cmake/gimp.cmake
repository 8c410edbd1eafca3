# The GIMP 2.10 plug-in bridge (host/gimp): built when GIMP's development
# package is present. GIMP runs every plug-in from a folder of its own that
# bears the program's name: <plug-ins>/orbisfold/orbisfold.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(GIMP QUIET IMPORTED_TARGET gimp-2.0 gimpui-2.0 gegl-0.4)
endif()
option(ORBISFOLD_BUILD_GIMP "Build the GIMP plug-in when GIMP's development files are present" ON)
# Where `cmake --install` puts the plug-in: GIMP's system plug-in folder
# under the prefix. ORBISFOLD_GIMP_USER_PLUGIN_DIR (for instance
# ~/.config/GIMP/2.10/plug-ins) adds a link to it in a user's folder.
set(ORBISFOLD_GIMP_PLUGIN_DIR "lib/gimp/2.0/plug-ins/orbisfold" CACHE STRING
    "GIMP plug-in folder of the installed plug-in, relative to the prefix")
set(ORBISFOLD_GIMP_USER_PLUGIN_DIR "" CACHE PATH
    "Also link the installed plug-in into this GIMP plug-in folder of a user")

if(GIMP_FOUND AND ORBISFOLD_BUILD_GIMP AND NOT WIN32)
  file(GLOB ORBISFOLD_GIMP_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/host/gimp/*.cpp)
  add_executable(orbisfold_gimp ${ORBISFOLD_GIMP_SOURCES})
  set_target_properties(orbisfold_gimp PROPERTIES
    OUTPUT_NAME orbisfold
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/gimp-plug-ins/orbisfold
    # Installed, the plug-in finds the stand-in library in lib/orbisfold.
    INSTALL_RPATH "$ORIGIN/../../../../orbisfold")
  target_link_libraries(orbisfold_gimp PRIVATE orbisfold_host orbisfold_warnings PkgConfig::GIMP)
  target_compile_definitions(orbisfold_gimp PRIVATE
    ORBISFOLD_MODULE_NAME="$<TARGET_FILE_NAME:orbisfold_module>"
    ORBISFOLD_BUILD_MODULE="$<TARGET_FILE:orbisfold_module>")
  add_dependencies(orbisfold_gimp orbisfold_module)
  install(TARGETS orbisfold_gimp RUNTIME DESTINATION ${ORBISFOLD_GIMP_PLUGIN_DIR} COMPONENT gimp)
  if(ORBISFOLD_GIMP_USER_PLUGIN_DIR)
    install(CODE "
      set(link \"${ORBISFOLD_GIMP_USER_PLUGIN_DIR}/orbisfold/orbisfold\")
      file(MAKE_DIRECTORY \"${ORBISFOLD_GIMP_USER_PLUGIN_DIR}/orbisfold\")
      file(CREATE_LINK \"\${CMAKE_INSTALL_PREFIX}/${ORBISFOLD_GIMP_PLUGIN_DIR}/orbisfold\" \"\${link}\" SYMBOLIC)
      message(STATUS \"Linked: \${link}\")" COMPONENT gimp)
  endif()

  # GIMP itself runs the plug-in, installed under a prefix that is then
  # moved: batch runs against the command's bytes,
  # the menu entry, and the dialog under Xvfb (scripted, then clicked in
  # its window). Not in sanitizer builds, where GIMP's own libraries would
  # be reported at exit.
  find_program(ORBISFOLD_GIMP_PROGRAM gimp)
  if(ORBISFOLD_BUILD_TESTS AND ORBISFOLD_GIMP_PROGRAM AND TARGET orbisfold_cli
     AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
    add_test(NAME gimp_bridge
             COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/tests/host/gimp/gimp_bridge_test.py
                     ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} $<TARGET_FILE:orbisfold_cli>)
    set_tests_properties(gimp_bridge PROPERTIES TIMEOUT 600)
  endif()
elseif(ORBISFOLD_BUILD_GIMP AND NOT WIN32)
  message(STATUS "GIMP's development files not found: the GIMP plug-in is not built "
                 "(scripts/install_missing.sh installs libgimp2.0-dev)")
endif()
