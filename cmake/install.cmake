# Installing the desktop game and packaging it: the executable, the sounds, the desktop entry, the
# icons, the AppStream metainfo, the manual page and the licences; `cpack -G DEB` makes the .deb.
# Windows installs its own way, into one folder.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows-install.cmake)
  return()
endif()
include(GNUInstallDirs)

set(SALTBURST_APP_ID com.brinelark.Saltburst)
set(SALTBURST_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

# Debian's layout for games: the executable in games/, its data in share/games/saltburst. The
# executable finds its sounds from there (../share/games/saltburst), or at ../share/saltburst from
# bin/ when a packager chooses that layout; nothing else needs to be told where they are.
set(SALTBURST_INSTALL_GAMESDIR games CACHE STRING "Where the executable is installed, under the prefix: games or bin")
if(SALTBURST_INSTALL_GAMESDIR STREQUAL "games")
  set(SALTBURST_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/saltburst)
else()
  set(SALTBURST_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/saltburst)
endif()
file(RELATIVE_PATH _saltburst_data_from_bin /prefix/${SALTBURST_INSTALL_GAMESDIR} /prefix/${SALTBURST_INSTALL_DATADIR})
if(NOT _saltburst_data_from_bin MATCHES "^\\.\\./share/(games/)?saltburst$")
  message(WARNING "The installed game looks for its sounds in ../share/saltburst or ../share/games/saltburst "
    "beside its executable, not in ${_saltburst_data_from_bin}: it will play without sound.")
endif()

# A build tree's executable reads the sounds of the checkout it was built from, relative to its folder.
get_target_property(_saltburst_exe_dir saltburst RUNTIME_OUTPUT_DIRECTORY)
if(NOT _saltburst_exe_dir)
  get_target_property(_saltburst_exe_dir saltburst BINARY_DIR)
endif()
file(RELATIVE_PATH _saltburst_checkout_data ${_saltburst_exe_dir} ${PROJECT_SOURCE_DIR}/data)
target_compile_definitions(saltburst PRIVATE SALTBURST_CHECKOUT_DATA="${_saltburst_checkout_data}")
# Relocations resolved at start-up and then made read-only, as Debian builds its packages.
target_link_options(saltburst PRIVATE LINKER:-z,relro,-z,now)

# The metainfo's newest release must be this version, so that software centres show what is installed.
file(READ ${SALTBURST_PACKAGING}/${SALTBURST_APP_ID}.metainfo.xml _saltburst_metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\"" _ "${_saltburst_metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/${SALTBURST_APP_ID}.metainfo.xml: the first <release> is "
    "'${CMAKE_MATCH_1}', the project is ${PROJECT_VERSION}: add a release entry for it.")
endif()

# The manual page and the changelog go compressed, without a name or time stamp in the gzip header.
find_program(SALTBURST_GZIP gzip REQUIRED)
set(_saltburst_pack ${CMAKE_BINARY_DIR}/packaging)
add_custom_command(OUTPUT ${_saltburst_pack}/saltburst.6.gz ${_saltburst_pack}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_saltburst_pack}
  COMMAND ${SALTBURST_GZIP} -9n -c ${SALTBURST_PACKAGING}/saltburst.6 > ${_saltburst_pack}/saltburst.6.gz
  COMMAND ${SALTBURST_GZIP} -9n -c ${SALTBURST_PACKAGING}/changelog > ${_saltburst_pack}/changelog.gz
  DEPENDS ${SALTBURST_PACKAGING}/saltburst.6 ${SALTBURST_PACKAGING}/changelog
  VERBATIM)
add_custom_target(saltburst_package_docs ALL
  DEPENDS ${_saltburst_pack}/saltburst.6.gz ${_saltburst_pack}/changelog.gz)

install(TARGETS saltburst RUNTIME DESTINATION ${SALTBURST_INSTALL_GAMESDIR})
file(GLOB _saltburst_sounds CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/*.ogg)
install(FILES ${_saltburst_sounds} DESTINATION ${SALTBURST_INSTALL_DATADIR})
install(FILES ${SALTBURST_PACKAGING}/${SALTBURST_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SALTBURST_PACKAGING}/${SALTBURST_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 48 64 128 256 512)
  install(FILES ${SALTBURST_PACKAGING}/icons/${SALTBURST_APP_ID}-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${SALTBURST_APP_ID}.png)
endforeach()
install(FILES ${SALTBURST_PACKAGING}/icons/${SALTBURST_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${_saltburst_pack}/saltburst.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${SALTBURST_PACKAGING}/copyright ${_saltburst_pack}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# --- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME saltburst)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Brinelark Games")
set(CPACK_PACKAGE_CONTACT "Brinelark Games <games@brinelark.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of pirates in bubbles over a beach")
# Lines of the description as the control file shows them, each under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION "Bubbles drift down over a beach at dusk, each carrying a pirate, a
treasure, a powder keg or a stopwatch; pop them with the cursor or the sword
before they land. Three mini games, a title and pause menu, music and sound
effects, best scores kept for each player.

Plays with the mouse or a gamepad, full-screen or in a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://brinelark.com/saltburst)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
