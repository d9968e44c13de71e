# The WebAssembly build (Emscripten), first part: the libraries that scripts/web-deps built, under the
# target names the desktop's packages give them, and the compiler settings of this build. The targets
# that differ from the desktop's are in web-targets.cmake.
set(SALTBURST_WEB_LIBS "" CACHE PATH "Where scripts/web-deps installed the libraries built for WebAssembly")
if(NOT SALTBURST_WEB_LIBS OR NOT EXISTS ${SALTBURST_WEB_LIBS}/.complete)
  message(FATAL_ERROR "SALTBURST_WEB_LIBS must name the folder scripts/web-deps prints (run scripts/web).")
endif()

# No exceptions in the page; WebAssembly SIMD for the rasterizer's four-lane spans.
add_compile_options(-fno-exceptions -msimd128)

include(${CMAKE_CURRENT_LIST_DIR}/prebuilt-libraries.cmake)
saltburst_prebuilt_libraries(${SALTBURST_WEB_LIBS} ${SALTBURST_WEB_LIBS}/lib/libz.a)
