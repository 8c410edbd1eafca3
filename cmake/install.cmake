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
#   share/man/man1/orbisfold*.1.gz        the manual (docs/man)
#   share/bash-completion/completions/orbisfold
#   share/orbisfold/samples/              the sample pictures the manual's examples bake
#   share/doc/orbisfold/                  the README, and the guide with its pictures in docs/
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
  # Packaged on its own (orbisfold-photo): OpenCV comes with it.
  install(TARGETS orbisfold_photo LIBRARY DESTINATION ${ORBISFOLD_INSTALL_PRIVATE_LIBDIR} COMPONENT photo)
endif()

if(TARGET orbisfold_cli)
  set_target_properties(orbisfold_cli PROPERTIES INSTALL_RPATH "$ORIGIN/../${ORBISFOLD_INSTALL_PRIVATE_LIBDIR}")
  install(TARGETS orbisfold_cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/host/app/completion/orbisfold.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME orbisfold)

  # The manual: a page for the command and one for each of its commands,
  # compressed as Debian installs manuals.
  file(GLOB man_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1)
  set(man_pages "")
  foreach(source ${man_sources})
    get_filename_component(name ${source} NAME)
    set(page ${PROJECT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${source} ${page}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND man_pages ${page})
  endforeach()
  add_custom_target(orbisfold_man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  if(TARGET test_install)
    add_dependencies(test_install orbisfold_man_pages)
  endif()

  # The samples, so that the manual's examples run on an installed system,
  # and the user's documentation with its pictures.
  install(FILES ${PROJECT_SOURCE_DIR}/samples/ball.png ${PROJECT_SOURCE_DIR}/samples/can.png
                ${PROJECT_SOURCE_DIR}/samples/can_photo.jpg ${PROJECT_SOURCE_DIR}/samples/cup.png
                ${PROJECT_SOURCE_DIR}/samples/grid.png ${PROJECT_SOURCE_DIR}/samples/strips.png
                ${PROJECT_SOURCE_DIR}/samples/dialog_sphere.txt
          DESTINATION ${CMAKE_INSTALL_DATADIR}/orbisfold/samples)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/samples/truth DESTINATION ${CMAKE_INSTALL_DATADIR}/orbisfold/samples)
  # The source tree's layout, so the README's and the guide's links hold.
  set(ORBISFOLD_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/orbisfold)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${ORBISFOLD_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/docs/guide.md DESTINATION ${ORBISFOLD_INSTALL_DOCDIR}/docs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/pictures DESTINATION ${ORBISFOLD_INSTALL_DOCDIR}/docs)
endif()

# The tests of the installed tree build a program against it with the same
# tools and flags as this build.
if(TARGET test_install)
  add_dependencies(test_install orbisfold_api)
  target_compile_definitions(test_install PRIVATE ORBISFOLD_CMAKE_GENERATOR="${CMAKE_GENERATOR}"
                             ORBISFOLD_CXX_COMPILER="${CMAKE_CXX_COMPILER}"
                             ORBISFOLD_CXX_FLAGS="${CMAKE_CXX_FLAGS}")
endif()
