// The desktop executable: decides where the game's files live, installs the SDL backend and runs the
// game's main routine with every game recorded, or shows a recording (--watch FILE).
#include <cstdio>
#include <string_view>

#include "platform/sdl/sdl_backend.h"
#include "replay/recorded_play.h"

// A build tree's executable reads the sounds of the checkout it was built from; the path is relative
// to the executable's folder, and an installed copy finds its own data folder before it.
#ifndef SALTBURST_CHECKOUT_DATA
#define SALTBURST_CHECKOUT_DATA ""
#endif

int main(int argc, char **argv) {
    const bool watch = argc == 3 && std::string_view(argv[1]) == "--watch";
    if (argc > 1 && !watch) {
        std::fprintf(stderr, "saltburst: usage: saltburst [--watch REPLAY]\n");
        return 2;
    }
    platform::place_desktop_files(SALTBURST_CHECKOUT_DATA);
    platform::install_sdl_backend();
    return watch ? replay::watch_main(argv[2]) : replay::recorded_game_main();
}
