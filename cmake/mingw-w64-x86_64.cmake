# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers (the package
# g++-mingw-w64-x86-64-posix): the posix flavour, whose C++ runtime has std::thread.
#
#   cmake -S . -B build-windows --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GAMBERI_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GAMBERI_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GAMBERI_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${GAMBERI_MINGW_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${GAMBERI_MINGW_TRIPLET})
# Programs run here, on Debian; libraries and headers are the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
