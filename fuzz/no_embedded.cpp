// The fuzz targets never start the game, so they carry none of its pictures or its font.
#include "assets/embedded.h"

void register_embedded_files() {}
