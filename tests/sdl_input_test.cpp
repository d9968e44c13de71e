// The desktop backend's input: the letterbox between window and picture, key codes, axis readings,
// the window events fed into the game's polled input, and the keys that switch the window.
#include "platform/sdl/sdl_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "harness.h"
#include "platform/core/core.h"

using platform::sdl::event_translator;
using platform::sdl::fit_picture;
using platform::sdl::letterbox;
using platform::sdl::picture_to_window;
using platform::sdl::point;
using platform::sdl::window_to_picture;

TEST(sdl_letterbox, picture_keeps_its_aspect_centred_between_bars) {
    struct {
        int w, h;
        letterbox box;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},     // its own size
        {1024, 768, {0, 0, 1024, 768}},   // 4:3 fills the screen, no bars
        {1280, 720, {160, 0, 960, 720}},  // wide: bars left and right
        {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 1024, {0, 32, 1280, 960}},  // tall: bars above and below
        {800, 800, {0, 100, 800, 600}},
        {320, 240, {0, 0, 320, 240}},  // smaller than the picture
        {0, 0, {0, 0, 1, 1}},          // a window of no size still maps somewhere
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const letterbox box = fit_picture(c.w, c.h);
        EXPECT_EQ(box.x, c.box.x);
        EXPECT_EQ(box.y, c.box.y);
        EXPECT_EQ(box.w, c.box.w);
        EXPECT_EQ(box.h, c.box.h);
    }
}

TEST(sdl_letterbox, window_pixels_map_into_the_picture_and_clamp_in_the_bars) {
    const letterbox wide = fit_picture(1280, 720);  // picture at x 160..1119, scale 1.5
    struct {
        int wx, wy;
        point p;
    } cases[] = {
        {640, 360, {320, 240}},   // the centre
        {160, 0, {0, 0}},         // the picture's first pixel
        {1119, 719, {639, 479}},  // its last
        {159, 360, {0, 240}},     // in the left bar
        {0, 0, {0, 0}},
        {1279, 719, {639, 479}},  // in the right bar
        {-40, 900, {0, 479}},     // outside the window altogether
        // 1.5 window pixels to a picture pixel: each takes the picture pixel under its centre
        {161, 1, {1, 1}},
        {162, 2, {1, 1}},
        {163, 3, {2, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.wx << "," << c.wy);
        const point p = window_to_picture(wide, c.wx, c.wy);
        EXPECT_EQ(p.x, c.p.x);
        EXPECT_EQ(p.y, c.p.y);
    }
}

// A pointer moved by the game must read back where it was put, or a joystick nudge of 6 pixels
// a frame would drift by the rounding of each trip.
TEST(sdl_letterbox, every_picture_pixel_survives_the_trip_to_the_window_and_back) {
    const int sizes[][2] = {{640, 480},  {800, 600},   {1024, 768}, {1280, 720},
                            {1366, 768}, {1920, 1080}, {2560, 1440}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
        const letterbox box = fit_picture(s[0], s[1]);
        int wrong = 0;
        for (int x = 0; x < platform::screen_width; ++x) {
            const point w = picture_to_window(box, x, 0);
            if (window_to_picture(box, w.x, w.y).x != x) ++wrong;
        }
        for (int y = 0; y < platform::screen_height; ++y) {
            const point w = picture_to_window(box, 0, y);
            if (window_to_picture(box, w.x, w.y).y != y) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(sdl_keys, keys_become_virtual_key_codes) {
    struct {
        SDL_Keycode sym;
        SDL_Scancode scan;
        int code;
    } cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, 'Z'},
        {SDLK_0, SDL_SCANCODE_0, '0'},
        {SDLK_9, SDL_SCANCODE_9, '9'},
        {SDLK_F1, SDL_SCANCODE_F1, key_f1},
        {SDLK_F12, SDL_SCANCODE_F12, key_f1 + 11},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, key_escape},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, key_space},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, key_return},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, key_return},
        {SDLK_TAB, SDL_SCANCODE_TAB, key_tab},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, key_backspace},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, key_arrow_left},
        {SDLK_UP, SDL_SCANCODE_UP, key_arrow_up},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, key_arrow_right},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, key_arrow_down},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, key_left_shift},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, key_right_shift},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, key_left_ctrl},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, key_right_ctrl},
        {SDLK_LALT, SDL_SCANCODE_LALT, key_left_alt},
        {SDLK_RALT, SDL_SCANCODE_RALT, key_right_alt},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, key_delete},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, key_numpad_0},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, key_numpad_0 + 9},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, key_left_windows},
        {SDLK_RGUI, SDL_SCANCODE_RGUI, key_right_windows},
        {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, key_application},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, key_quote},
        {SDLK_a, SDL_SCANCODE_Q, 'A'},      // a French keyboard's A sits where Q is elsewhere
        {0x444, SDL_SCANCODE_A, 'A'},       // a Cyrillic letter: the key's place gives the code
        {SDLK_MUTE, SDL_SCANCODE_MUTE, 0},  // nothing the game can name
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.scan));
        SDL_Keysym key{};
        key.sym = c.sym;
        key.scancode = c.scan;
        EXPECT_EQ(platform::sdl::virtual_key(key), c.code);
    }
}

TEST(sdl_joystick, axis_reaches_exactly_both_ends_of_travel) {
    struct {
        Sint16 raw;
        float value;
    } cases[] = {{-32768, -1.0f}, {32767, 1.0f}, {0, 0.0f}, {-16384, -0.5f}};
    for (const auto &c : cases) EXPECT_EQ(platform::sdl::axis_value(c.raw), c.value) << c.raw;
    // One step short of the end is not full deflection: the pointer nudge must not fire.
    EXPECT_LT(platform::sdl::axis_value(32766), 1.0f);
    EXPECT_GT(platform::sdl::axis_value(-32767), -1.0f);
}

// Window events fed through a translator into the game's polled input.
class sdl_events : public testing::Test {
  protected:
    void SetUp() override { platform::reset_input(); }
    void TearDown() override { platform::reset_input(); }

    static SDL_Event key(SDL_Keycode sym, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        return e;
    }
    static SDL_Event window(SDL_WindowEventID what, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.data1 = data1;
        e.window.data2 = data2;
        return e;
    }
    static SDL_Event motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    static SDL_Event button(Uint8 b, bool down, int x, int y) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = b;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    event_translator events;
};

TEST_F(sdl_events, key_presses_count_once_and_repeats_are_ignored) {
    events.take(key(SDLK_ESCAPE, true));
    events.take(key(SDLK_ESCAPE, true, true));
    events.take(key(SDLK_ESCAPE, true, true));
    EXPECT_TRUE(key_down(key_escape));
    EXPECT_EQ(key_hit(key_escape), 1);
    events.take(key(SDLK_ESCAPE, false));
    EXPECT_FALSE(key_down(key_escape));
    EXPECT_EQ(key_hit(key_escape), 0);
}

TEST_F(sdl_events, losing_focus_lets_go_of_held_keys_and_buttons) {
    events.take(key(SDLK_LCTRL, true));
    events.take(button(SDL_BUTTON_LEFT, true, 10, 10));
    events.take(window(SDL_WINDOWEVENT_FOCUS_LOST));
    EXPECT_FALSE(key_down(key_left_ctrl));
    EXPECT_FALSE(mouse_down(mouse_left));
    // The presses made before still count.
    EXPECT_EQ(key_hit(key_left_ctrl), 1);
    EXPECT_EQ(mouse_hit(mouse_left), 1);
}

TEST_F(sdl_events, mouse_buttons_are_numbered_as_the_game_expects_and_land_where_clicked) {
    events.set_window_size(1280, 720);
    struct {
        Uint8 sdl;
        int game;
    } cases[] = {
        {SDL_BUTTON_LEFT, mouse_left}, {SDL_BUTTON_RIGHT, mouse_right}, {SDL_BUTTON_MIDDLE, mouse_middle}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.game);
        events.take(button(c.sdl, true, 640, 360));
        EXPECT_TRUE(mouse_down(c.game));
        events.take(button(c.sdl, false, 640, 360));
        EXPECT_EQ(mouse_hit(c.game), 1);
    }
    EXPECT_EQ(mouse_x(), 320);
    EXPECT_EQ(mouse_y(), 240);
    events.take(button(SDL_BUTTON_X1, true, 160, 0));
    for (int b = 0; b <= mouse_middle; ++b) EXPECT_EQ(mouse_hit(b), 0) << b;
}

TEST_F(sdl_events, pointer_follows_the_window_size_the_system_reports) {
    events.take(motion(320, 240));
    EXPECT_EQ(mouse_x(), 320);
    EXPECT_EQ(mouse_y(), 240);
    events.take(window(SDL_WINDOWEVENT_SIZE_CHANGED, 1280, 720));
    events.take(motion(640, 360));
    EXPECT_EQ(mouse_x(), 320);
    EXPECT_EQ(mouse_y(), 240);
    events.take(motion(100, 700));  // in the left bar
    EXPECT_EQ(mouse_x(), 0);
    EXPECT_EQ(mouse_y(), 467);
}

TEST_F(sdl_events, a_moved_pointer_stays_inside_the_picture_and_reads_back_exactly) {
    struct {
        int window_w, window_h;
        int x, y;      // where the game moves the pointer
        point window;  // where the system pointer goes
        point reads;   // what the game reads after the motion comes back
    } cases[] = {
        {1280, 720, 320, 265, {640, 398}, {320, 265}},
        {1280, 720, -6, 500, {160, 719}, {0, 479}},  // nudged past the edges: held at them
        {1280, 720, 700, -1, {1119, 0}, {639, 0}},
        {320, 240, 321, 101, {160, 50}, {321, 101}},  // window smaller than the picture
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window_w << "x" << c.window_h << " " << c.x << "," << c.y);
        events.set_window_size(c.window_w, c.window_h);
        const event_translator::warp w = events.warp_pointer(c.x, c.y);
        EXPECT_EQ(w.window.x, c.window.x);
        EXPECT_EQ(w.window.y, c.window.y);
        EXPECT_EQ(w.picture.x, c.reads.x);
        EXPECT_EQ(w.picture.y, c.reads.y);
        events.take(motion(w.window.x, w.window.y));
        EXPECT_EQ(mouse_x(), c.reads.x);
        EXPECT_EQ(mouse_y(), c.reads.y);
    }
    // A real motion elsewhere is mapped as usual again.
    events.set_window_size(320, 240);
    events.warp_pointer(321, 101);
    events.take(motion(10, 10));
    events.take(motion(160, 50));
    EXPECT_EQ(mouse_x(), 321);
    EXPECT_EQ(mouse_y(), 101);
}

TEST_F(sdl_events, window_is_inactive_without_focus_or_while_minimised_or_hidden) {
    struct {
        SDL_WindowEventID what;
        bool inactive;
    } steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true},    {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_MINIMIZED, true},     {SDL_WINDOWEVENT_FOCUS_LOST, true},
        {SDL_WINDOWEVENT_RESTORED, true},  // still without focus
        {SDL_WINDOWEVENT_FOCUS_GAINED, false}, {SDL_WINDOWEVENT_HIDDEN, true},
        {SDL_WINDOWEVENT_SHOWN, false},
    };
    EXPECT_FALSE(events.inactive());
    for (const auto &s : steps) {
        events.take(window(s.what));
        EXPECT_EQ(events.inactive(), s.inactive) << static_cast<int>(s.what);
    }
}

TEST_F(sdl_events, one_close_request_reads_true_once) {
    EXPECT_FALSE(events.take_close_request());
    // Closing the window may come as the window's own close and a quit together.
    events.take(window(SDL_WINDOWEVENT_CLOSE));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    events.take(quit);
    EXPECT_TRUE(events.take_close_request());
    EXPECT_FALSE(events.take_close_request());
    events.take(quit);
    EXPECT_TRUE(events.take_close_request());
}

TEST_F(sdl_events, alt_enter_and_f11_switch_the_window_and_the_game_sees_only_the_alt) {
    struct step {
        SDL_Keycode sym;
        bool down;
    };
    struct {
        const char *what;
        std::vector<step> keys;
        bool switches;
        std::vector<int> game_hits;  // keys the game reads one press of; every other key none
    } cases[] = {
        {"left Alt and Enter",
         {{SDLK_LALT, true}, {SDLK_RETURN, true}, {SDLK_RETURN, false}, {SDLK_LALT, false}},
         true,
         {key_left_alt}},
        {"right Alt and the keypad's Enter",
         {{SDLK_RALT, true}, {SDLK_KP_ENTER, true}, {SDLK_KP_ENTER, false}, {SDLK_RALT, false}},
         true,
         {key_right_alt}},
        {"F11", {{SDLK_F11, true}, {SDLK_F11, false}}, true, {}},
        {"left Alt alone turns the cursor", {{SDLK_LALT, true}, {SDLK_LALT, false}}, false, {key_left_alt}},
        {"Enter alone", {{SDLK_RETURN, true}, {SDLK_RETURN, false}}, false, {key_return}},
        {"Enter held before Alt is the game's, and so is its release",
         {{SDLK_RETURN, true}, {SDLK_LALT, true}, {SDLK_RETURN, false}, {SDLK_LALT, false}},
         false,
         {key_return, key_left_alt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::reset_input();
        event_translator fresh;
        for (const step &s : c.keys) fresh.take(key(s.sym, s.down));
        EXPECT_EQ(fresh.take_window_switch(), c.switches);
        EXPECT_FALSE(fresh.take_window_switch());
        for (int code = 1; code < 256; ++code) {
            const int expected = std::count(c.game_hits.begin(), c.game_hits.end(), code) > 0 ? 1 : 0;
            EXPECT_EQ(key_hit(code), expected) << code;
            EXPECT_FALSE(key_down(code)) << code;
        }
    }
}

// The title menu's row 2 ("Mini Game: ") spans picture rows 300 to 324. Whatever size the window
// takes, full screen or a window resized by hand, a click on that row's middle picks it.
TEST_F(sdl_events, a_click_on_a_menu_row_lands_on_that_row_at_any_window_size) {
    struct {
        int w, h;
        int x, y;  // the window pixel over picture pixel (320, 312)
    } cases[] = {
        {1280, 1024, 640, 657},  // full screen, bars above and below
        {1280, 960, 640, 625},   // the window Alt+Enter opens: twice the picture
        {1000, 700, 499, 455},   // widened by hand: bars left and right
        {700, 900, 350, 528},    // made tall
        {640, 480, 320, 312},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        game g;
        const mini before = mini_game;
        events.take(window(SDL_WINDOWEVENT_SIZE_CHANGED, c.w, c.h));
        events.take(motion(c.x, c.y));
        events.take(button(SDL_BUTTON_LEFT, true, c.x, c.y));
        events.take(button(SDL_BUTTON_LEFT, false, c.x, c.y));
        EXPECT_GE(mouse_y(), 300);
        EXPECT_LE(mouse_y(), 324);
        g.frame();
        EXPECT_EQ(mini_game, next_mini_game(before));
    }
}

TEST_F(sdl_events, a_click_on_each_menu_row_lands_on_it_full_screen_on_large_displays) {
    // The picture drawn at 2.25, 3 and 4.5 times its pixels, letterboxed on the display: a click at the
    // middle of each row of the title menu (the rows are 25 pixels high from y 250, the first from 226)
    // does what that row does. The window pixel is worked out here from the letterbox's own geometry.
    const int row_middle[] = {262, 287, 312, 337, 362, 387};
    struct {
        int w, h;
    } displays[] = {{1920, 1080}, {2560, 1440}, {3840, 2160}};
    for (auto [w, h] : displays) {
        const double s = std::min(w / 640.0, h / 480.0);
        for (int row = 0; row < 6; ++row) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << ", row " << row);
            game g;
            const mini before_mini = mini_game;
            const int before_music = music_step, before_sfx = sfx_step;
            const int x = static_cast<int>((w - 640 * s) / 2 + 320.5 * s);
            const int y = static_cast<int>((h - 480 * s) / 2 + (row_middle[row] + 0.5) * s);
            events.take(window(SDL_WINDOWEVENT_SIZE_CHANGED, w, h));
            events.take(motion(x, y));
            events.take(button(SDL_BUTTON_LEFT, true, x, y));
            events.take(button(SDL_BUTTON_LEFT, false, x, y));
            EXPECT_EQ(mouse_y(), row_middle[row]);
            g.frame();
            EXPECT_EQ(game_state == screen::play, row == 0) << "Start New Game";
            EXPECT_EQ(mini_game != before_mini, row == 2) << "Mini Game";
            EXPECT_EQ(music_step != before_music, row == 3) << "Music Volume";
            EXPECT_EQ(sfx_step != before_sfx, row == 4) << "SoundFX Volume";
            EXPECT_EQ(quit_requested != 0, row == 5) << "Quit Saltburst!";
        }
    }
}
