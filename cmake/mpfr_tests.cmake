# The engine's suite checks the module's sine and cosine against MPFR, a
# test-only dependency (Debian libmpfr-dev), in
# tests/bake/rounded_trig_mpfr_posix_test.cpp. MPFR has no MinGW package,
# so the Windows build leaves that file out (its bytes are checked by the
# cross-platform bake digests instead).
if(TARGET test_bake AND NOT WIN32)
  find_path(MPFR_INCLUDE_DIR mpfr.h)
  find_library(MPFR_LIBRARY mpfr)
  find_library(GMP_LIBRARY gmp)
  if(NOT (MPFR_INCLUDE_DIR AND MPFR_LIBRARY AND GMP_LIBRARY))
    message(FATAL_ERROR "the engine's tests need MPFR (Debian package libmpfr-dev)")
  endif()
  target_include_directories(test_bake PRIVATE ${MPFR_INCLUDE_DIR})
  target_link_libraries(test_bake PRIVATE ${MPFR_LIBRARY} ${GMP_LIBRARY})
endif()
