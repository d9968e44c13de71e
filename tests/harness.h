// Drives the real game through the headless backend: a fresh working directory, a boot, frames
// stepped one at a time, and what a player or a file would see afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game.h"
#include "platform/headless/headless.h"

// The screens and mini games by name, in test messages and traces.
inline std::ostream &operator<<(std::ostream &out, screen s) {
    switch (s) {
        case screen::start_up:
            return out << "start-up";
        case screen::play:
            return out << "play";
        case screen::pause:
            return out << "pause menu";
        case screen::title:
            return out << "title menu";
        case screen::game_over:
            return out << "game over";
    }
    return out << "screen " << static_cast<int>(s);
}
inline std::ostream &operator<<(std::ostream &out, mini m) {
    switch (m) {
        case mini::saltburst:
            return out << "Saltburst!";
        case mini::dizzyburst:
            return out << "Dizzyburst!";
        case mini::bladeburst:
            return out << "Bladeburst!";
    }
    return out << "mini game " << static_cast<int>(m);
}

namespace testing_support {

// A temporary working directory with the game's sound files linked into its data folder; the
// previous working directory comes back when it goes.
class work_dir {
  public:
    explicit work_dir(bool with_data = true);
    ~work_dir();
    work_dir(const work_dir &) = delete;
    work_dir &operator=(const work_dir &) = delete;
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Sets an environment variable of this process, or removes it when `value` is null.
void set_environment(const char *name, const char *value);

// A file's bytes, all of them; and a file written with exactly these.
std::vector<unsigned char> bytes_of(const std::filesystem::path &p);
void write_bytes(const std::filesystem::path &p, const std::vector<unsigned char> &b);

// For as long as it lives, the calling thread meets file permissions as a player's own account does: a
// process run as root (as the tests are on CI) sets aside its power to read and write past them, and
// takes it back at the end. held() is false where that cannot be done; a test then skips, saying why.
class file_permissions_held {
  public:
    file_permissions_held();
    ~file_permissions_held();
    file_permissions_held(const file_permissions_held &) = delete;
    file_permissions_held &operator=(const file_permissions_held &) = delete;
    bool held() const { return held_; }

  private:
    bool held_ = false;
    bool lowered_ = false;
    std::uint32_t saved_effective_ = 0;
};

// Boots the real game headless in the current working directory: a fresh core and program globals,
// then `while_loading` (input made while the assets load, events scheduled by frame), then start-up.
platform::headless &boot_here(const std::function<void(platform::headless &)> &while_loading,
                              std::unique_ptr<platform::headless> backend = nullptr);

// The same, with the splash skipped by an Escape press made while loading.
platform::headless &boot_here_past_splash(std::unique_ptr<platform::headless> backend = nullptr);

}  // namespace testing_support

// One run of the game: the headless backend installed, start-up done (the splash skipped unless
// asked for), frames stepped by the test.
class game {
  public:
    struct options {
        bool skip_splash = true;
        bool with_data = true;
        double scale = 1;           // the drawing scale the game is drawn at
        bool copies_later = false;  // the pictures' larger copies awaited, as a browser starts
    };
    game() : game(options{}) {}
    explicit game(options o) : game(o, nullptr) {}
    // On a headless backend of another kind.
    game(options o, std::unique_ptr<platform::headless> backend);

    static game booted_to_title_menu() { return game(); }

    platform::headless &backend() { return *backend_; }
    const std::filesystem::path &dir() const { return dir_->path(); }

    // Runs frames of the loop; returns false once the loop's exit test held.
    bool frame();
    bool frames(int n);
    // Starts a fresh game of the given mini game from the title menu, as "Start New Game" does.
    void start_play(mini which);

    std::vector<platform::draw_record> &draws() { return platform::draw_log(); }
    std::vector<platform::audio_record> &sounds() { return platform::audio_log(); }
    void clear_logs() {
        draws().clear();
        sounds().clear();
    }

  private:
    std::unique_ptr<testing_support::work_dir> dir_;
    platform::headless *backend_ = nullptr;
};
