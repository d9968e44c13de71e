// The test harness: working directories and booting the game headless.
#include "harness.h"

#include <cstdlib>

#include "work_dir.h"

namespace fs = std::filesystem;

namespace testing_support {

work_dir::work_dir(bool with_data)
    : path_(tools::make_scratch_folder("saltburst-test")), previous_(fs::current_path()) {
    if (with_data) {
        fs::create_directory(path_ / "data");
        tools::link_sounds(fs::path(SALTBURST_SOURCE_DIR) / "data", path_ / "data");
    }
    fs::current_path(path_);
}

work_dir::~work_dir() {
    std::error_code ec;
    fs::current_path(previous_, ec);
    tools::remove_tree(path_);
}

void set_environment(const char *name, const char *value) {
#if defined(_WIN32)
    _putenv_s(name, value != nullptr ? value : "");  // an empty value removes it
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

platform::headless &boot_here(const std::function<void(platform::headless &)> &while_loading) {
    platform::headless &h = platform::install_headless();
    if (while_loading) while_loading(h);
    startup();
    return h;
}

platform::headless &boot_here_past_splash() {
    return boot_here([](platform::headless &h) { h.press_key(key_escape); });
}

}  // namespace testing_support

game::game(options o) : dir_(std::make_unique<testing_support::work_dir>(o.with_data)) {
    backend_ = o.skip_splash ? &testing_support::boot_here_past_splash() : &testing_support::boot_here({});
}

bool game::frame() { return run_frame(); }

bool game::frames(int n) {
    for (int i = 0; i < n; ++i)
        if (!run_frame()) return false;
    return true;
}

void game::start_play(int mini) {
    mini_game = mini;
    player_tag::reset();
    game_state = screen_play;
}
