# The five files compiled into the game, one list for every build: the font (chosen here) and the
# pictures, each as "name in the game|symbol|file", in the order the game expects.
set(SALTBURST_FONT_FILE "" CACHE FILEPATH "TrueType font embedded as fonts\\booteroo.ttf")
if(NOT SALTBURST_FONT_FILE)
  if(EXISTS ${CMAKE_SOURCE_DIR}/fonts/booteroo.ttf)
    set(SALTBURST_FONT_FILE ${CMAKE_SOURCE_DIR}/fonts/booteroo.ttf)
  else()
    set(SALTBURST_FONT_FILE /usr/share/fonts/truetype/averia-gwf/AveriaGWF-Gruesa.ttf)
  endif()
endif()
if(NOT EXISTS ${SALTBURST_FONT_FILE})
  message(FATAL_ERROR "The game's font ${SALTBURST_FONT_FILE} is missing: run scripts/setup first.")
endif()

# name in the game | symbol | file
set(SALTBURST_EMBEDDED
  "fonts\\\\booteroo.ttf|booteroo_ttf|${SALTBURST_FONT_FILE}"
  "graphx\\\\zqlogo.png|zqlogo_png|${CMAKE_SOURCE_DIR}/graphx/zqlogo.png"
  "graphx\\\\sbst_menu.png|sbst_menu_png|${CMAKE_SOURCE_DIR}/graphx/sbst_menu.png"
  "graphx\\\\sbst_bg1.png|sbst_bg1_png|${CMAKE_SOURCE_DIR}/graphx/sbst_bg1.png"
  "graphx\\\\sbst_sf1.png|sbst_sf1_png|${CMAKE_SOURCE_DIR}/graphx/sbst_sf1.png")

# The four pictures drawn at 2 and 4 times their size, for screens of more pixels: each is read only
# when the drawing scale asks for it. The desktop embeds them too; the browser fetches the one size it
# needs once the game runs.
set(SALTBURST_EMBEDDED_SCALED "")
foreach(times 2 4)
  foreach(picture zqlogo sbst_menu sbst_bg1 sbst_sf1)
    list(APPEND SALTBURST_EMBEDDED_SCALED
      "graphx\\\\${picture}@${times}x.png|${picture}_${times}x_png|${CMAKE_SOURCE_DIR}/graphx/${picture}@${times}x.png")
  endforeach()
endforeach()
