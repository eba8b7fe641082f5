# Cross build for 64-bit Windows with Debian's mingw-w64 compilers. The -posix flavour has the
# winpthreads threading model, so std::thread, std::mutex and std::condition_variable exist.
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CH_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${CH_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CH_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CH_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${CH_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${CH_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_DLLTOOL ${CH_MINGW_TRIPLE}-dlltool CACHE FILEPATH "")
set(CMAKE_NM ${CH_MINGW_TRIPLE}-nm CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${CH_MINGW_TRIPLE}-objdump CACHE FILEPATH "")

# Libraries and headers come from the mingw sysroot and from what this build makes itself
# (CMAKE_PREFIX_PATH may add a prefix of third-party code built with this same toolchain).
set(CMAKE_FIND_ROOT_PATH /usr/${CH_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and tools run through wine (cmake/windows.cmake gives them the build tree's wine prefix).
