# Installation and the Debian package. The installed tree is relocatable:
# every part finds the others relative to its own file, so the prefix can be
# moved or unpacked anywhere.
#
#   bin/orbisfold                         the command
#   lib/orbisfold/                        the filter module, the stand-in library, the host library,
#                                         the picture library
#   include/orbisfold/                    the public header of the host library
#   lib/cmake/Orbisfold/                  find_package(Orbisfold)
#   lib/python3/dist-packages/orbisfold/  import orbisfold
#   share/man/man1/orbisfold.1            generated from the command's help
#   share/bash-completion/completions/orbisfold
include(GNUInstallDirs)
include(${PROJECT_SOURCE_DIR}/cmake/api.cmake)

set(ORBISFOLD_INSTALL_PRIVATE_LIBDIR "lib/orbisfold")

# The module finds the stand-in library beside itself; the command and the
# host library find both in lib/orbisfold.
set_target_properties(orbisfold_module PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS orbisfold_module LIBRARY DESTINATION ${ORBISFOLD_INSTALL_PRIVATE_LIBDIR})
if(TARGET orbisfold_platform)
  install(TARGETS orbisfold_platform LIBRARY DESTINATION ${ORBISFOLD_INSTALL_PRIVATE_LIBDIR})
endif()

# The picture library, which the command opens from lib/orbisfold when a
# file needs it.
if(TARGET orbisfold_pictures)
  install(TARGETS orbisfold_pictures LIBRARY DESTINATION ${ORBISFOLD_INSTALL_PRIVATE_LIBDIR})
endif()
if(TARGET orbisfold_photo)
  install(TARGETS orbisfold_photo LIBRARY DESTINATION ${ORBISFOLD_INSTALL_PRIVATE_LIBDIR})
endif()

if(TARGET orbisfold_cli)
  set_target_properties(orbisfold_cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${ORBISFOLD_INSTALL_PRIVATE_LIBDIR}")
  install(TARGETS orbisfold_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/host/app/completion/orbisfold.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME orbisfold)

  # The man page, written by help2man from the help texts of the built
  # command, so it cannot say anything the program does not.
  find_program(ORBISFOLD_HELP2MAN help2man)
  if(ORBISFOLD_HELP2MAN AND NOT CMAKE_CROSSCOMPILING)
    set(man_page ${PROJECT_BINARY_DIR}/orbisfold.1)
    add_custom_command(
      OUTPUT ${man_page}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM_DIR=$<TARGET_FILE_DIR:orbisfold_cli>
              -DHELP2MAN=${ORBISFOLD_HELP2MAN} -DOUTPUT=${man_page}
              -P ${PROJECT_SOURCE_DIR}/cmake/make_man_page.cmake
      DEPENDS orbisfold_cli ${PROJECT_SOURCE_DIR}/cmake/make_man_page.cmake
      COMMENT "Writing the man page orbisfold(1) from the command's help"
      VERBATIM)
    add_custom_target(orbisfold_man_page ALL DEPENDS ${man_page})
    install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    if(TARGET test_install)
      add_dependencies(test_install orbisfold_man_page)
    endif()
  else()
    message(STATUS "help2man not found: the man page orbisfold(1) is not built "
                   "(scripts/install_missing.sh installs it)")
  endif()
endif()

# The tests of the installed tree build a program against it with the same
# tools and flags as this build.
if(TARGET test_install)
  add_dependencies(test_install orbisfold_api)
  target_compile_definitions(test_install PRIVATE ORBISFOLD_CMAKE_GENERATOR="${CMAKE_GENERATOR}"
                             ORBISFOLD_CXX_COMPILER="${CMAKE_CXX_COMPILER}"
                             ORBISFOLD_CXX_FLAGS="${CMAKE_CXX_FLAGS}")
endif()

# ---------------------------------------------------------------------------
# The Debian package: cpack -G DEB in the build folder. Its dependencies are
# computed by dpkg-shlibdeps from the libraries the binaries link.
set(CPACK_PACKAGE_NAME "orbisfold")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "bakes pictures of cylinders, cones and spheres into unwrapped textures")
set(CPACK_PACKAGE_DESCRIPTION
    "Orbisfold takes a front view of a cylinder, cone or sphere and bakes it into the\n"
    "unwrapped texture of that primitive. The package holds the orbisfold command,\n"
    "the filter module with its own host, the Python module and the C++ API.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_GENERATOR "DEB")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(ORBISFOLD_PACKAGE_MAINTAINER "Orbisfold maintainers <orbisfold@localhost>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORBISFOLD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Installed binaries without their debugging sections.
set(CPACK_STRIP_FILES TRUE)
include(CPack)
