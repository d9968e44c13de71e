# The WebAssembly build (Emscripten), first part: the libraries that scripts/web-deps built, under the
# target names the desktop's packages give them, and the compiler settings of this build. The targets
# that differ from the desktop's are in web-targets.cmake.
set(SALTBURST_WEB_LIBS "" CACHE PATH "Where scripts/web-deps installed the libraries built for WebAssembly")
if(NOT SALTBURST_WEB_LIBS OR NOT EXISTS ${SALTBURST_WEB_LIBS}/.complete)
  message(FATAL_ERROR "SALTBURST_WEB_LIBS must name the folder scripts/web-deps prints (run scripts/web).")
endif()

# No exceptions in the page; WebAssembly SIMD for the rasterizer's four-lane spans.
add_compile_options(-fno-exceptions -msimd128)

set(web_libs ${SALTBURST_WEB_LIBS})
add_library(saltburst_web_zlib INTERFACE)
target_include_directories(saltburst_web_zlib SYSTEM INTERFACE ${web_libs}/include)
target_link_libraries(saltburst_web_zlib INTERFACE ${web_libs}/lib/libz.a)
add_library(ZLIB::ZLIB ALIAS saltburst_web_zlib)
add_library(saltburst_web_png INTERFACE)
target_include_directories(saltburst_web_png SYSTEM INTERFACE ${web_libs}/include)
target_link_libraries(saltburst_web_png INTERFACE ${web_libs}/lib/libpng16.a ${web_libs}/lib/libz.a)
add_library(PNG::PNG ALIAS saltburst_web_png)
add_library(saltburst_web_freetype INTERFACE)
target_include_directories(saltburst_web_freetype SYSTEM INTERFACE ${web_libs}/include/freetype2)
target_link_libraries(saltburst_web_freetype INTERFACE ${web_libs}/lib/libfreetype.a ${web_libs}/lib/libz.a)
add_library(Freetype::Freetype ALIAS saltburst_web_freetype)
add_library(saltburst_web_vorbis INTERFACE)
target_include_directories(saltburst_web_vorbis SYSTEM INTERFACE ${web_libs}/include)
target_link_libraries(saltburst_web_vorbis INTERFACE ${web_libs}/lib/libvorbisfile.a ${web_libs}/lib/libvorbis.a
  ${web_libs}/lib/libogg.a)
add_library(PkgConfig::VORBIS ALIAS saltburst_web_vorbis)
