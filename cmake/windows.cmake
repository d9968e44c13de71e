# The 64-bit Windows build (MinGW-w64, cmake/mingw-w64.cmake): the libraries that scripts/windows-deps
# built, under the target names the desktop's packages give them, linked statically with the compiler's
# own runtime, so that the executables need no DLL beside them.
set(SALTBURST_WIN_LIBS "" CACHE PATH "Where scripts/windows-deps installed the libraries built for Windows")
if(NOT SALTBURST_WIN_LIBS OR NOT EXISTS ${SALTBURST_WIN_LIBS}/.complete)
  message(FATAL_ERROR "SALTBURST_WIN_LIBS must name the folder scripts/windows-deps prints (run scripts/windows).")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${SALTBURST_WIN_LIBS})
list(APPEND CMAKE_PREFIX_PATH ${SALTBURST_WIN_LIBS})

# M_PI and friends, which the strict C++ mode hides in MinGW's math.h.
add_compile_definitions(_USE_MATH_DEFINES)
add_link_options(-static)

# zlib is Debian's own MinGW-w64 build, in the compiler's tree.
include(${CMAKE_CURRENT_LIST_DIR}/prebuilt-libraries.cmake)
saltburst_prebuilt_libraries(${SALTBURST_WIN_LIBS} /usr/${SALTBURST_MINGW}/lib/libz.a)
# The test binary encodes small OGG files of its own.
add_library(saltburst_win_vorbisenc INTERFACE)
target_link_libraries(saltburst_win_vorbisenc INTERFACE ${SALTBURST_WIN_LIBS}/lib/libvorbisenc.a PkgConfig::VORBIS)
add_library(PkgConfig::VORBISENC ALIAS saltburst_win_vorbisenc)
# SDL2's own package names the Windows libraries it needs.
find_package(SDL2 REQUIRED CONFIG)
add_library(saltburst_win_sdl2 INTERFACE)
target_link_libraries(saltburst_win_sdl2 INTERFACE SDL2::SDL2-static)
# Our programs keep their own main(): SDL is not to rename it for a WinMain of its own.
target_compile_definitions(saltburst_win_sdl2 INTERFACE SDL_MAIN_HANDLED)
add_library(PkgConfig::SDL2 ALIAS saltburst_win_sdl2)
