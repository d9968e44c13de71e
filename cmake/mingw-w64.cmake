# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 compilers, their POSIX-threads variant
# (std::thread needs it). Libraries are searched for in the compiler's own tree and in the folders
# given by CMAKE_FIND_ROOT_PATH (the libraries scripts/windows-deps built).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(SALTBURST_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SALTBURST_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SALTBURST_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${SALTBURST_MINGW}-windres)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${SALTBURST_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
