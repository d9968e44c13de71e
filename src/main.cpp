// The desktop executable: answers its command line, decides where the game's files live, installs the
// SDL backend and runs the game's main routine with every game recorded, or shows a recording
// (--watch FILE).
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "platform/core/host_files.h"
#include "platform/sdl/sdl_backend.h"
#include "replay/recorded_play.h"

// A build tree's executable reads the sounds of the checkout it was built from; the path is relative
// to the executable's folder, and an installed copy finds its own data folder before it.
#ifndef SALTBURST_CHECKOUT_DATA
#define SALTBURST_CHECKOUT_DATA ""
#endif

int main(int argc, char **argv) {
    const std::vector<std::string> arguments = platform::host::program_arguments(argc, argv);
    const std::vector<std::string_view> args(arguments.begin(), arguments.end());
    const command_line c = read_command_line(args);
    if (c.what == command_line::outcome::refused || c.what == command_line::outcome::help ||
        c.what == command_line::outcome::version) {
        platform::attach_console();
        if (c.what == command_line::outcome::refused) {
            std::fprintf(stderr, "saltburst: %s\n%s\n", c.problem.c_str(), usage_line().c_str());
            return 2;
        }
        std::printf("%s\n", (c.what == command_line::outcome::help ? usage_line() : version_line()).c_str());
        return 0;
    }
    platform::place_desktop_files(SALTBURST_CHECKOUT_DATA);
    if (c.what == command_line::outcome::watch) {
        platform::attach_console();  // where a refused recording is told
        platform::install_sdl_backend();
        return replay::watch_main(c.replay);
    }
    platform::install_sdl_backend();
    // A session that ends (log-off, shut-down) leaves no time to come back to the frame loop: the game
    // in progress is kept, and the program ends in its orderly way from where it stands.
    return replay::recorded_game_main({}, platform::when_session_ends);
}
