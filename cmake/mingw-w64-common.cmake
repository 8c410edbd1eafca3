# The part of the Windows cross builds that both toolchain files share:
# MinGW-w64's -posix compilers for ORBISFOLD_MINGW_PREFIX, its own tree, the
# runtimes linked in, and test programs run under wine in a prefix of the
# build folder of the architecture ORBISFOLD_WINEARCH.
#
# The -posix compilers: the default win32 thread model of Debian's MinGW
# has no std::thread or std::mutex, which the host library uses.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${ORBISFOLD_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORBISFOLD_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORBISFOLD_MINGW_PREFIX}-windres)

# Only the MinGW tree: the build machine's /usr/include holds glibc headers
# that must never mix into a Windows build. Header-only libraries of the
# build machine are staged into the build folder instead (CMakeLists.txt).
set(CMAKE_FIND_ROOT_PATH /usr/${ORBISFOLD_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The language runtimes linked in, so the module and the programs need no
# DLL besides the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Test programs run under wine: a prefix in the build folder, quiet.
find_program(ORBISFOLD_WINE wine)
if(ORBISFOLD_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEARCH=${ORBISFOLD_WINEARCH}
      ${CMAKE_CURRENT_LIST_DIR}/run_under_wine.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()
