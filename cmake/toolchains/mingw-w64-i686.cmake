# 32-bit Windows (PE32) with Debian's mingw-w64 cross compilers, against the
# real Windows API. The posix thread model gives the C++ library std::mutex
# and std::thread (GoogleTest needs them); its threading library is linked
# into each module statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_mingw i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${_mingw}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${_mingw}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${_mingw}-windres REQUIRED)
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests and tools of this build run under Wine.
find_program(TEMPOMARK_WINE NAMES wine)
if(TEMPOMARK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TEMPOMARK_WINE})
endif()
