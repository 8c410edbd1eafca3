# Cross build for 32-bit Windows with Debian's MinGW-w64 (i686), tests run
# under wine in a 32-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ORBISFOLD_MINGW_PREFIX i686-w64-mingw32)
set(ORBISFOLD_WINEARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
