# The libraries a cross build links statically from the folder its script built them into
# (scripts/web-deps, scripts/windows-deps), under the target names the desktop's packages give them.
# saltburst_prebuilt_libraries(PREFIX ZLIB): ZLIB::ZLIB (the zlib archive ZLIB), and PNG::PNG,
# Freetype::Freetype and PkgConfig::VORBIS from PREFIX's include/ and lib/, each with ZLIB.
function(saltburst_prebuilt_libraries prefix zlib)
  add_library(saltburst_prebuilt_zlib INTERFACE)
  target_include_directories(saltburst_prebuilt_zlib SYSTEM INTERFACE ${prefix}/include)
  target_link_libraries(saltburst_prebuilt_zlib INTERFACE ${zlib})
  add_library(ZLIB::ZLIB ALIAS saltburst_prebuilt_zlib)
  add_library(saltburst_prebuilt_png INTERFACE)
  target_include_directories(saltburst_prebuilt_png SYSTEM INTERFACE ${prefix}/include)
  target_link_libraries(saltburst_prebuilt_png INTERFACE ${prefix}/lib/libpng16.a ${zlib})
  add_library(PNG::PNG ALIAS saltburst_prebuilt_png)
  add_library(saltburst_prebuilt_freetype INTERFACE)
  target_include_directories(saltburst_prebuilt_freetype SYSTEM INTERFACE ${prefix}/include/freetype2)
  target_link_libraries(saltburst_prebuilt_freetype INTERFACE ${prefix}/lib/libfreetype.a ${zlib})
  add_library(Freetype::Freetype ALIAS saltburst_prebuilt_freetype)
  add_library(saltburst_prebuilt_vorbis INTERFACE)
  target_include_directories(saltburst_prebuilt_vorbis SYSTEM INTERFACE ${prefix}/include)
  target_link_libraries(saltburst_prebuilt_vorbis INTERFACE ${prefix}/lib/libvorbisfile.a ${prefix}/lib/libvorbis.a
    ${prefix}/lib/libogg.a)
  add_library(PkgConfig::VORBIS ALIAS saltburst_prebuilt_vorbis)
endfunction()
