# The host library for other programs: liborbisfold_api.so with the public
# header orbisfold/host.h, installed with a CMake package configuration so
# that a program finds it with find_package(Orbisfold) and links
# Orbisfold::host. It wraps the host's static library (with the run's
# parameters and result names) and exports only the orbisfold:: API.
set_target_properties(orbisfold_host PROPERTIES POSITION_INDEPENDENT_CODE ON)

add_library(orbisfold_api SHARED host/api/host.cpp)
add_library(Orbisfold::host ALIAS orbisfold_api)
set_target_properties(orbisfold_api PROPERTIES
  EXPORT_NAME host
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  INSTALL_RPATH "$ORIGIN")
target_include_directories(orbisfold_api PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/host/api>
  $<INSTALL_INTERFACE:include>)
target_compile_features(orbisfold_api PUBLIC cxx_std_17)
target_compile_definitions(orbisfold_api PRIVATE ORBISFOLD_VERSION="${PROJECT_VERSION}"
                           ORBISFOLD_DEFAULT_MODULE="$<TARGET_FILE_NAME:orbisfold_module>")
target_link_libraries(orbisfold_api PRIVATE orbisfold_host orbisfold_warnings nlohmann_json::nlohmann_json)
# Symbols of the static host library stay inside; a missing one fails the
# link here, not in the program that loads it.
target_link_options(orbisfold_api PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,defs)
add_dependencies(orbisfold_api orbisfold_module)
# Framing (crop, auto-crop, resize, the world-map canvas) through the
# picture library, as the command frames pictures (host/files), where it
# is built; auto-crop falls back on the photo library's object finder on a
# busy background, as the command's does.
if(TARGET orbisfold_pictures)
  target_link_libraries(orbisfold_api PRIVATE orbisfold_files)
  target_compile_definitions(orbisfold_api PRIVATE ORBISFOLD_API_FRAMING=1)
  add_dependencies(orbisfold_api orbisfold_pictures)
endif()

include(CMakePackageConfigHelpers)
set(ORBISFOLD_INSTALL_CMAKEDIR "lib/cmake/Orbisfold")
install(TARGETS orbisfold_api EXPORT OrbisfoldTargets LIBRARY DESTINATION lib/orbisfold COMPONENT command)
install(FILES host/api/orbisfold/host.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/orbisfold COMPONENT dev)
install(EXPORT OrbisfoldTargets NAMESPACE Orbisfold:: DESTINATION ${ORBISFOLD_INSTALL_CMAKEDIR} COMPONENT dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OrbisfoldConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/OrbisfoldConfig.cmake
                              INSTALL_DESTINATION ${ORBISFOLD_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OrbisfoldConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OrbisfoldConfig.cmake ${PROJECT_BINARY_DIR}/OrbisfoldConfigVersion.cmake
        DESTINATION ${ORBISFOLD_INSTALL_CMAKEDIR} COMPONENT dev)
