# The baked texture on its primitive: the glTF model writer (host/model)
# and the model outputs the command writes with it, and the check page's
# script, bundled from npm packages at build time.
find_package(TinyGLTF CONFIG REQUIRED)
orbisfold_room_sources(ORBISFOLD_MODEL_SOURCES host/model)
add_library(orbisfold_model STATIC ${ORBISFOLD_MODEL_SOURCES})
target_include_directories(orbisfold_model PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orbisfold_model PUBLIC TinyGLTF::TinyGLTF orbisfold_files PRIVATE orbisfold_warnings)
target_compile_definitions(orbisfold_model PRIVATE ORBISFOLD_VERSION="${PROJECT_VERSION}")

find_program(ORBISFOLD_NPM npm)
option(ORBISFOLD_BUILD_VIEWER "Bundle the 3D check page of 'orbisfold view' (needs npm)" ON)
if(ORBISFOLD_BUILD_VIEWER AND ORBISFOLD_NPM)
  # The packages are installed from the committed lock file into the build
  # folder, where the tests of the model and the page find them too.
  set(viewer_dir ${PROJECT_BINARY_DIR}/viewer)
  set(viewer_bundle ${viewer_dir}/viewer_bundle.js)
  set(viewer_source ${PROJECT_SOURCE_DIR}/viewer)
  add_custom_command(
    OUTPUT ${viewer_dir}/node_modules/.package-lock.json
    COMMAND ${CMAKE_COMMAND} -E make_directory ${viewer_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${viewer_source}/package.json ${viewer_source}/package-lock.json
            ${viewer_dir}
    COMMAND ${ORBISFOLD_NPM} ci --prefix ${viewer_dir} --no-audit --no-fund --loglevel=error
    DEPENDS ${viewer_source}/package.json ${viewer_source}/package-lock.json
    COMMENT "Installing the check page's npm packages"
    VERBATIM)
  add_custom_command(
    OUTPUT ${viewer_bundle}
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${viewer_source}/src ${viewer_dir}/src
    COMMAND ${viewer_dir}/node_modules/.bin/esbuild ${viewer_dir}/src/viewer.js --bundle --minify
            --format=iife --legal-comments=none --log-level=warning --outfile=${viewer_bundle}
    DEPENDS ${viewer_dir}/node_modules/.package-lock.json ${viewer_source}/src/viewer.js
    COMMENT "Bundling the check page's script"
    VERBATIM)
  add_custom_target(orbisfold_viewer_bundle DEPENDS ${viewer_bundle})
  add_dependencies(orbisfold_model orbisfold_viewer_bundle)
  target_compile_definitions(orbisfold_model PRIVATE ORBISFOLD_VIEWER_BUNDLE="${viewer_bundle}")
  set_source_files_properties(${PROJECT_SOURCE_DIR}/host/model/viewer_script.cpp PROPERTIES
                              OBJECT_DEPENDS ${viewer_bundle})
  set(ORBISFOLD_VIEWER_NODE_MODULES ${viewer_dir}/node_modules)
endif()

foreach(target test_host_model test_host_app)
  if(TARGET ${target})
    target_link_libraries(${target} PRIVATE orbisfold_model)
  endif()
endforeach()

# The model checks that need npm tools: the glTF validator on a table of
# bakes, and the check page's front view in headless Chromium against the
# pictures the models were baked from.
find_program(ORBISFOLD_NODE node)
if(ORBISFOLD_BUILD_TESTS AND ORBISFOLD_VIEWER_NODE_MODULES AND ORBISFOLD_NODE)
  foreach(mode validate round-trip)
    add_test(NAME model_${mode}
             COMMAND ${ORBISFOLD_NODE} ${PROJECT_SOURCE_DIR}/tests/viewer/model_suite.cjs ${mode}
                     $<TARGET_FILE:orbisfold_cli> ${PROJECT_SOURCE_DIR}/samples)
    set_tests_properties(model_${mode} PROPERTIES
                         ENVIRONMENT "NODE_PATH=${ORBISFOLD_VIEWER_NODE_MODULES}" TIMEOUT 300)
  endforeach()
endif()
