# Makes the game's layering a build rule: before the game library compiles, every #include "..." in its
# folders is checked against the folders that folder may use. shell uses play, feedback, assets and
# state; play uses feedback, assets and state; feedback uses assets and state; assets and state use only
# state; and every part sees the platform only through platform/platform.h.
set(SALTBURST_GAME_FOLDERS state assets feedback play shell)
set(SALTBURST_LAYER_RULES
  "state:state"
  "assets:assets,state"
  "feedback:feedback,assets,state"
  "play:play,feedback,assets,state"
  "shell:shell,play,feedback,assets,state")
set(layer_files "")
foreach(folder ${SALTBURST_GAME_FOLDERS})
  file(GLOB folder_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  list(APPEND layer_files ${folder_files})
endforeach()
set(layer_stamp ${CMAKE_BINARY_DIR}/generated/layers.checked)
add_custom_command(OUTPUT ${layer_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DRULES=${SALTBURST_LAYER_RULES}"
    -DSTAMP=${layer_stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  DEPENDS ${layer_files} ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking the game's layers"
  VERBATIM)
add_custom_target(saltburst_layers DEPENDS ${layer_stamp})
add_dependencies(saltburst_game saltburst_layers)
