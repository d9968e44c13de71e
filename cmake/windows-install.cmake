# Installing the Windows game into one folder, as its zip and its installer carry it: saltburst.exe with
# its icon, version information and manifest, the sounds in data\ beside it, the licences and a short
# readme. scripts/windows packs whatever these rules install.
set(SALTBURST_WINDOWS ${PROJECT_SOURCE_DIR}/packaging/windows)
set(SALTBURST_WINDOWS_ICON ${PROJECT_SOURCE_DIR}/packaging/icons/com.brinelark.Saltburst.ico)
set(SALTBURST_WINDOWS_MANIFEST ${SALTBURST_WINDOWS}/saltburst.manifest)
set(_saltburst_pack ${CMAKE_BINARY_DIR}/packaging)
configure_file(${SALTBURST_WINDOWS}/saltburst.rc.in ${_saltburst_pack}/saltburst.rc @ONLY)
configure_file(${SALTBURST_WINDOWS}/README.txt.in ${_saltburst_pack}/README.txt @ONLY)
set_source_files_properties(${_saltburst_pack}/saltburst.rc PROPERTIES
  OBJECT_DEPENDS "${SALTBURST_WINDOWS_ICON};${SALTBURST_WINDOWS_MANIFEST}")
target_sources(saltburst PRIVATE ${_saltburst_pack}/saltburst.rc)
# A windowed program: no console opens beside it.
set_target_properties(saltburst PROPERTIES WIN32_EXECUTABLE ON)

install(TARGETS saltburst RUNTIME DESTINATION .)
file(GLOB _saltburst_sounds CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*.ogg)
install(FILES ${_saltburst_sounds} DESTINATION data)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${_saltburst_pack}/README.txt DESTINATION .)
file(GLOB _saltburst_licenses ${SALTBURST_WIN_LIBS}/licenses/*.txt)
install(FILES ${_saltburst_licenses} DESTINATION licenses)
