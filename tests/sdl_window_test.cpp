// The desktop window in a real display: Alt+Enter and F11 switch between full screen and a window of
// twice the picture's size where it fits, a click lands on the picture pixel under it at each size, and
// a game that draws in software has never loaded the GL.
// Run under a virtual display (CTest starts it in Xvfb); skipped where there is no display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/core/core.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// The game's window: the one SDL knows by the game's title.
SDL_Window *game_window() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window *w = SDL_GetWindowFromID(id);
            w != nullptr && std::string_view(SDL_GetWindowTitle(w)) == "Saltburst")
            return w;
    return nullptr;
}

void push_key(SDL_Keycode sym, Uint16 mod) {
    for (bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
}

void push_click(int x, int y) {
    for (bool down : {true, false}) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
}

struct size {
    int w = 0, h = 0;
    bool operator==(const size &) const = default;
};

size window_size(SDL_Window *w) {
    size s;
    SDL_GetWindowSize(w, &s.w, &s.h);
    return s;
}

// Presents frames, as the game's loop does, until the window has the size (a display server answers
// in its own time); false when it never gets there.
bool frames_until(SDL_Window *w, size wanted) {
    for (int i = 0; i < 120; ++i) {
        present_frame();
        if (window_size(w) != wanted) continue;
        // A few frames more take in what the switch set off (the pointer put back over the picture).
        for (int j = 0; j < 5; ++j) present_frame();
        return true;
    }
    return false;
}

// Whether a file whose path holds `part` is mapped into this process (a library loaded).
bool mapped(std::string_view part) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(sdl_window, a_game_that_draws_in_software_has_never_loaded_the_gl) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (run under xvfb-run)";
    const char *gl_parts[] = {"libGLX_mesa", "_dri.so", "libLLVM", "libgallium"};
    for (const char *part : gl_parts)
        if (mapped(part)) GTEST_SKIP() << "this process has loaded the GL already (" << part << ")";
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    unsetenv("SALTBURST_RENDERER");
    unsetenv("SALTBURST_SCALE");
    platform::reset_core();
    platform::install_sdl_backend();
    set_window_title("Saltburst");
    ::testing::internal::CaptureStderr();
    open_display(640, 480, 32, 60, 2);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (said.find("drawing in software") == std::string::npos) {
        platform::install_backend(nullptr);
        GTEST_SKIP() << "this display's GL draws at least as well as the software renderer: " << said;
    }
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    present_frame();
    for (const char *part : gl_parts) EXPECT_FALSE(mapped(part)) << part;
    EXPECT_NE(game_window(), nullptr);
    platform::install_backend(nullptr);
}

TEST(sdl_window, alt_enter_and_f11_switch_to_a_window_and_back_and_clicks_follow) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (run under xvfb-run)";
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    platform::reset_core();
    platform::install_sdl_backend();
    set_window_title("Saltburst");
    open_display(640, 480, 32, 60, 2);
    SDL_Window *w = game_window();
    ASSERT_NE(w, nullptr);
    SDL_Rect bounds{};
    SDL_Rect usable{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    const size full{bounds.w, bounds.h};
    const int scale = usable.w >= 1280 && usable.h >= 960 ? 2 : 1;
    const size windowed{640 * scale, 480 * scale};
    ASSERT_TRUE(frames_until(w, full));

    struct {
        const char *what;
        SDL_Keycode key;
        Uint16 mod;
        size wanted;
    } steps[] = {
        {"Alt+Enter opens a window", SDLK_RETURN, KMOD_LALT, windowed},
        {"F11 goes back to full screen", SDLK_F11, KMOD_NONE, full},
        {"F11 opens the window again", SDLK_F11, KMOD_NONE, windowed},
        {"Alt+Enter goes back to full screen", SDLK_RETURN, KMOD_LALT, full},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.what);
        push_key(s.key, s.mod);
        ASSERT_TRUE(frames_until(w, s.wanted)) << "window " << window_size(w).w << "x" << window_size(w).h;
        EXPECT_EQ((SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0, s.wanted == full);
        // The picture letterboxed in the window: a click on the window pixel over picture pixel
        // (320, 312), the middle of the title menu's "Mini Game" row, lands there.
        const double k = std::min(s.wanted.w / 640.0, s.wanted.h / 480.0);
        const int x = static_cast<int>((s.wanted.w - 640 * k) / 2 + 320.5 * k);
        const int y = static_cast<int>((s.wanted.h - 480 * k) / 2 + 312.5 * k);
        flush_mouse();
        push_click(x, y);
        present_frame();
        EXPECT_EQ(mouse_x(), 320);
        EXPECT_EQ(mouse_y(), 312);
        EXPECT_EQ(mouse_hit(mouse_left), 1);
        // Neither switch key reaches the game.
        EXPECT_EQ(key_hit(key_return), 0);
        EXPECT_EQ(key_hit(key_f1 + 10), 0);
    }
    platform::install_backend(nullptr);
}
