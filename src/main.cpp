// The desktop executable: decides where the game's files live, installs the SDL backend and runs the
// game's main routine.
#include "platform/sdl/sdl_backend.h"
#include "shell/shell.h"

// A build tree's executable reads the sounds of the checkout it was built from; the path is relative
// to the executable's folder, and an installed copy finds its own data folder before it.
#ifndef SALTBURST_CHECKOUT_DATA
#define SALTBURST_CHECKOUT_DATA ""
#endif

int main() {
    platform::place_desktop_files(SALTBURST_CHECKOUT_DATA);
    platform::install_sdl_backend();
    return game_main();
}
