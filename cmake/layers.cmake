# Makes the layering of our code a build rule: before the platform and the game compile, every include
# of one of our headers, in quotes or in angle brackets, is checked against the folders its folder may
# use (cmake/check_layers.cmake).
#   The game: shell uses play, feedback, assets and state; play uses feedback, assets and state; feedback
#   uses assets and state; assets uses state; every part sees the platform only through platform.h.
#   The platform: the core knows no backend; the GL renderer knows the core; each backend knows the core
#   (the desktop's and the browser's also the GL renderer) and no other backend; no platform file includes
#   the game. The executables' main()s (src/main*.cpp) are where the game and a backend meet.
#   Replays sit above the game and the platform core: they read the game's globals and the core's state,
#   and know no backend; neither the game nor the platform includes them.
set(SALTBURST_LAYER_RULES
  "state:state,platform/platform.h"
  "assets:assets,state,platform/platform.h"
  "feedback:feedback,assets,state,platform/platform.h"
  "play:play,feedback,assets,state,platform/platform.h"
  "shell:shell,play,feedback,assets,state,platform/platform.h"
  "platform:platform/platform.h"
  "platform/core:platform/core,platform/platform.h"
  "platform/gl:platform/gl,platform/core,platform/platform.h"
  "platform/sdl:platform/sdl,platform/gl,platform/core,platform/platform.h"
  "platform/headless:platform/headless,platform/core,platform/platform.h"
  "platform/web:platform/web,platform/gl,platform/core,platform/platform.h"
  "replay:replay,game.h,shell,play,feedback,assets,state,platform/core,platform/platform.h")
set(layer_files "")
foreach(rule ${SALTBURST_LAYER_RULES})
  string(REGEX REPLACE ":.*" "" folder "${rule}")
  file(GLOB folder_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  list(APPEND layer_files ${folder_files})
endforeach()
set(layer_stamp ${CMAKE_BINARY_DIR}/generated/layers.checked)
add_custom_command(OUTPUT ${layer_stamp}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} "-DRULES=${SALTBURST_LAYER_RULES}"
    -DSTAMP=${layer_stamp} -P ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  DEPENDS ${layer_files} ${CMAKE_SOURCE_DIR}/cmake/check_layers.cmake
  COMMENT "Checking the layers of the code"
  VERBATIM)
add_custom_target(saltburst_layers DEPENDS ${layer_stamp})
# Every other library of ours links one of these two, so it compiles after the check as well.
add_dependencies(saltburst_platform saltburst_layers)
add_dependencies(saltburst_game saltburst_layers)
