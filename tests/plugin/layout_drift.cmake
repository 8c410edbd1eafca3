# Shows that the build refuses a layout drift: copies the interface header
# with one member moved (hostProc after imageMode) and compiles the layout
# check against it with each compiler given, which must fail and name the
# member. Usage:
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... "-DCOMPILERS=c++;i686-...-g++" -P layout_drift.cmake
file(READ ${SOURCE_DIR}/src/plugin/host_api.h header)
string(REPLACE "  HostProc hostProc;\n\n  int16_t imageMode;\n" "\n  int16_t imageMode;\n  HostProc hostProc;\n"
       moved "${header}")
if(moved STREQUAL header)
  message(FATAL_ERROR "the member to move was not found in host_api.h")
endif()
file(WRITE ${WORK_DIR}/plugin/host_api.h "${moved}")
file(COPY ${SOURCE_DIR}/src/plugin/interface_layout.h DESTINATION ${WORK_DIR}/plugin)
file(COPY ${SOURCE_DIR}/src/plugin/interface_layout_check.cpp DESTINATION ${WORK_DIR}/plugin)

foreach(compiler ${COMPILERS})
  # The unchanged header compiles: the failure below is the drift's.
  execute_process(COMMAND ${compiler} -std=c++17 -fsyntax-only -I${SOURCE_DIR}/src
                          ${SOURCE_DIR}/src/plugin/interface_layout_check.cpp
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${compiler}: the layout check fails on the real header:\n${errors}")
  endif()
  execute_process(COMMAND ${compiler} -std=c++17 -fsyntax-only -I${WORK_DIR}
                          ${WORK_DIR}/plugin/interface_layout_check.cpp
                  RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(status EQUAL 0)
    message(FATAL_ERROR "${compiler}: a moved member compiled without complaint")
  endif()
  if(NOT errors MATCHES "offset of FilterRecord::imageMode differs from the interface's")
    message(FATAL_ERROR "${compiler}: the build failed, but not on the moved member:\n${errors}")
  endif()
  message(STATUS "${compiler}: the moved member stops the build")
endforeach()
