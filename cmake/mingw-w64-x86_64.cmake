# Cross build for 64-bit Windows with Debian's MinGW-w64 (x86_64), tests run
# under 64-bit wine in a 64-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORBISFOLD_MINGW_PREFIX x86_64-w64-mingw32)
set(ORBISFOLD_WINEARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
