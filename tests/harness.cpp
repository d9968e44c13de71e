// The test harness: working directories, files as bytes, permissions as a player meets them, and booting
// the game headless.
#include "harness.h"

#if !defined(_WIN32)
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>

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

std::vector<unsigned char> bytes_of(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path &p, const std::vector<unsigned char> &b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

#if defined(_WIN32)

// Windows has no account that writes past a file's read-only mark: permissions hold as they are.
file_permissions_held::file_permissions_held() : held_(true) {}
file_permissions_held::~file_permissions_held() = default;

#else

namespace {

// The capabilities that let root read, write and search past a file's permissions.
constexpr std::uint32_t permission_overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool capabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

bool set_capabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

// Capabilities belong to a thread, and the game's file operations run on the test's own thread.
file_permissions_held::file_permissions_held() {
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data)) return;
    saved_effective_ = data[0].effective;
    if ((saved_effective_ & permission_overrides) == 0) {
        held_ = true;  // an ordinary account: permissions hold already
        return;
    }
    data[0].effective &= ~permission_overrides;
    lowered_ = set_capabilities(data);
    held_ = lowered_;
}

file_permissions_held::~file_permissions_held() {
    if (!lowered_) return;
    __user_cap_data_struct data[2] = {};
    if (!capabilities(data)) return;
    data[0].effective = saved_effective_;
    set_capabilities(data);
}

#endif

platform::headless &boot_here(const std::function<void(platform::headless &)> &while_loading,
                              std::unique_ptr<platform::headless> backend) {
    platform::headless &h =
        backend ? platform::install_headless(std::move(backend)) : platform::install_headless();
    if (while_loading) while_loading(h);
    startup();
    return h;
}

platform::headless &boot_here_past_splash(std::unique_ptr<platform::headless> backend) {
    return boot_here([](platform::headless &h) { h.press_key(key_escape); }, std::move(backend));
}

}  // namespace testing_support

game::game(options o, std::unique_ptr<platform::headless> backend)
    : dir_(std::make_unique<testing_support::work_dir>(o.with_data)) {
    backend_ = &testing_support::boot_here(
        [&](platform::headless &h) {
            platform::set_draw_scale(o.scale);
            if (o.copies_later) platform::await_scaled_copies();
            if (o.skip_splash) h.press_key(key_escape);
        },
        std::move(backend));
}

bool game::frame() { return run_frame(); }

bool game::frames(int n) {
    for (int i = 0; i < n; ++i)
        if (!run_frame()) return false;
    return true;
}

void game::start_play(mini which) {
    mini_game = which;
    player_tag::reset();
    game_state = screen::play;
}
