# The Debian packages: `cpack -G DEB` in the build folder makes one package
# per install component, each with its dependencies computed by
# dpkg-shlibdeps from the libraries its binaries link, its copyright file
# and changelog, as Debian's own packages carry them:
#
#   orbisfold              the command, the filter module and its host libraries,
#                          the manual, the samples, the README and the guide
#   liborbisfold-dev       the C++ API's header and CMake package files
#   python3-orbisfold      import orbisfold
#   gimp-plugin-orbisfold  the GIMP 2.10 plug-in
#
# The maintainer is set at configure time: ORBISFOLD_PACKAGE_MAINTAINER, by
# default from Debian's DEBFULLNAME and DEBEMAIL.
if(DEFINED ENV{DEBFULLNAME} AND DEFINED ENV{DEBEMAIL})
  set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  set(default_maintainer "Orbisfold developers <maintainers@orbisfold.invalid>")
endif()
set(ORBISFOLD_PACKAGE_MAINTAINER "${default_maintainer}"
    CACHE STRING "Maintainer of the Debian packages, \"Name <address>\"")

set(ORBISFOLD_DEB_COMPONENTS command dev)
if(TARGET orbisfold_python)
  list(APPEND ORBISFOLD_DEB_COMPONENTS python)
  # The interpreter the module is built for: the package holds for its
  # minor version only.
  find_package(Python3 COMPONENTS Interpreter QUIET)
  math(EXPR python_next_minor "${Python3_VERSION_MINOR} + 1")
endif()
if(TARGET orbisfold_gimp)
  list(APPEND ORBISFOLD_DEB_COMPONENTS gimp)
endif()
if(TARGET orbisfold_photo)
  list(APPEND ORBISFOLD_DEB_COMPONENTS photo)
endif()
set(ORBISFOLD_DEB_command_NAME orbisfold)
set(ORBISFOLD_DEB_dev_NAME liborbisfold-dev)
set(ORBISFOLD_DEB_python_NAME python3-orbisfold)
set(ORBISFOLD_DEB_gimp_NAME gimp-plugin-orbisfold)
set(ORBISFOLD_DEB_photo_NAME orbisfold-photo)

# Each package's copyright file and compressed changelog.
foreach(component ${ORBISFOLD_DEB_COMPONENTS})
  set(package ${ORBISFOLD_DEB_${component}_NAME})
  set(version ${PROJECT_VERSION})
  set(maintainer ${ORBISFOLD_PACKAGE_MAINTAINER})
  set(folder ${PROJECT_BINARY_DIR}/debian/${package})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in ${folder}/changelog @ONLY)
  add_custom_command(
    OUTPUT ${folder}/changelog.gz
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${folder}/changelog ${folder}/changelog.gz
    DEPENDS ${folder}/changelog
    VERBATIM)
  add_custom_target(orbisfold_changelog_${component} ALL DEPENDS ${folder}/changelog.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${folder}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "orbisfold")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${ORBISFOLD_DEB_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORBISFOLD_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "graphics")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries, which the plug-in and the Python module link, are in
# the orbisfold package: a dependency on it, not on a library package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
# Installed binaries without their debugging sections.
set(CPACK_STRIP_FILES TRUE)
set(same_version "(= ${PROJECT_VERSION})")

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME orbisfold)
set(CPACK_COMPONENT_COMMAND_DESCRIPTION
    "bake pictures of round objects into unwrapped textures
Orbisfold takes a picture of a cylinder, a cone or a sphere seen from the
front (a can, a cup, a ball) and bakes it into the unwrapped texture of that
shape. The orbisfold command runs the Orbisfold filter module, an image
filter plug-in, through a host of its own; it reads and writes PNG, JPEG,
TIFF and the other formats of OpenImageIO, crops and scales the picture,
and writes the texture on its primitive as a glTF model with a 3D check
page.")
# The dialog's pictures are drawn with Cairo and DejaVu Sans, which the
# platform library opens only when a picture is drawn.
set(CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS "libcairo2, fonts-dejavu-core")
if(TARGET orbisfold_photo)
  # The command opens the photo room's library (and with it OpenCV) only
  # for photo mode: a package of its own, which the command recommends.
  set(CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS "${CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS}, orbisfold-photo")
  set(CPACK_DEBIAN_PHOTO_PACKAGE_NAME orbisfold-photo)
  set(CPACK_DEBIAN_PHOTO_PACKAGE_DEPENDS "orbisfold ${same_version}")
  set(CPACK_COMPONENT_PHOTO_DESCRIPTION
      "photo mode of Orbisfold: from a phone photo to the front view
The library the orbisfold command opens for photo mode: it finds the object
in a photo taken from a little above its middle, fits the camera and
resamples the photo into the straight-on front view the bake expects, with
OpenCV.")
endif()
set(CPACK_DEBIAN_COMMAND_PACKAGE_SUGGESTS "python3-orbisfold, gimp-plugin-orbisfold")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME liborbisfold-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION "libdevel")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "orbisfold ${same_version}")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "C++ API of the Orbisfold filter host
The header orbisfold/host.h and the CMake package files of the Orbisfold
host library: load the filter module, describe a picture, bake it into the
unwrapped texture of a cylinder, cone or sphere, and record or play its
parameters. find_package(Orbisfold) finds it.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-orbisfold)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION "python")
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "orbisfold ${same_version}, python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${python_next_minor}), python3-numpy")
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "python3-pil")
# Removing the package removes the byte code Python wrote beside it.
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/cmake/debian/python3-orbisfold/prerm)
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
    "Python module of Orbisfold: bake round objects into textures
import orbisfold bakes NumPy arrays (or anything NumPy takes as one, a PIL
image for instance) into the unwrapped texture of a cylinder, cone or
sphere, through the Orbisfold filter module, with the options and the bytes
of the orbisfold command.")

set(CPACK_DEBIAN_GIMP_PACKAGE_NAME gimp-plugin-orbisfold)
set(CPACK_DEBIAN_GIMP_PACKAGE_DEPENDS "orbisfold ${same_version}, gimp (>= 2.10)")
# GIMP's themes are drawn with the pixbuf engine, which the plug-in's
# window loads too.
set(CPACK_DEBIAN_GIMP_PACKAGE_RECOMMENDS "gtk2-engines-pixbuf")
set(CPACK_COMPONENT_GIMP_DESCRIPTION
    "GIMP plug-in of Orbisfold: bake round objects into textures
Filters > Map > Orbisfold... runs the Orbisfold filter module on the active
layer and its selection: the picture of a cylinder, cone or sphere seen
from the front becomes the unwrapped texture of that shape, with the
module's own dialog and live preview, as one undo step.")
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/drop_ldconfig_calls.cmake)
include(CPack)
