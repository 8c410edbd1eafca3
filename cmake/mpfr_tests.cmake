# The maths suite checks the module's sine and cosine against MPFR, a
# test-only dependency (Debian libmpfr-dev). MPFR has no MinGW package, so
# the Windows build leaves the suite out (its bytes are checked by the
# cross-platform bake digests instead).
if(TARGET test_maths)
  find_path(MPFR_INCLUDE_DIR mpfr.h)
  find_library(MPFR_LIBRARY mpfr)
  find_library(GMP_LIBRARY gmp)
  if(NOT (MPFR_INCLUDE_DIR AND MPFR_LIBRARY AND GMP_LIBRARY))
    message(FATAL_ERROR "the maths tests need MPFR (Debian package libmpfr-dev)")
  endif()
  target_include_directories(test_maths PRIVATE ${MPFR_INCLUDE_DIR})
  target_link_libraries(test_maths PRIVATE ${MPFR_LIBRARY} ${GMP_LIBRARY})
endif()
