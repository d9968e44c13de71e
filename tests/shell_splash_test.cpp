// The logo splash: its timeline, the inputs that skip it and those that do not, the inactive window.
#include "harness.h"

namespace {

// Tests built on this expect the game constructor to run the whole splash before returning, so
// frame and clock counts can be read straight after.
game with_splash() { return game(game::options{.skip_splash = false}); }

// Boots with the given input made while the assets were loading, and returns the frames the splash showed.
int splash_frames_with(void (*press)(platform::headless &)) {
    testing_support::work_dir dir;
    // frames() is read while dir still exists; the working directory goes away when the function
    // returns.
    return testing_support::boot_here(press).frames();
}

}  // namespace

TEST(splash, runs_431_frames_then_waits_half_a_second) {
    game g = with_splash();
    EXPECT_EQ(g.backend().frames(), 431);
    // The 431 frames at 60 per second take 7183.33 ms, and the half-second wait brings the clock
    // to 7683.33 ms.
    EXPECT_NEAR(g.backend().clock_ms(), 431 * 1000.0 / 60.0 + 500, 1e-6);
    EXPECT_EQ(game_state, screen::title);
}

TEST(splash, holds_full_strength_for_331_frames_then_fades) {
    game g = with_splash();
    std::vector<float> alphas;
    for (const auto &d : g.draws())
        if (d.op == platform::draw_op::image && d.x == 320 && d.y == 220) alphas.push_back(d.alpha);
    // The logo is drawn at (320, 220) once per splash frame, so the count matches the frame count.
    ASSERT_EQ(alphas.size(), 431u);
    EXPECT_EQ(alphas[330], 1.0f);
    // Indices 0 to 330 are the 331 full-strength frames, and index 331 is the first faded one.
    EXPECT_FLOAT_EQ(alphas[331], 0.99f);
    EXPECT_GT(alphas[430], 0.0f);
    EXPECT_LT(alphas[430], 0.00001f);
}

// Only escape, space, the left button and the fire button skip the splash; other inputs leave the
// full 431 frames.
TEST(splash, skip_inputs_made_while_loading_end_it_on_its_first_frame) {
    struct {
        const char *name;
        void (*press)(platform::headless &);
        int frames;
    } cases[] = {
        {"escape", [](platform::headless &h) { h.press_key(key_escape); }, 1},
        {"space", [](platform::headless &h) { h.press_key(key_space); }, 1},
        {"left button", [](platform::headless &h) { h.click(mouse_left); }, 1},
        {"joystick 0", [](platform::headless &h) { h.joy_press(joy_button_fire); }, 1},
        {"right button", [](platform::headless &h) { h.click(mouse_right); }, 431},
        {"joystick 1", [](platform::headless &h) { h.joy_press(joy_button_turn); }, 431},
        {"another key", [](platform::headless &h) { h.press_key('A'); }, 431},
    };
    for (auto [name, press, frames] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(splash_frames_with(press), frames);
    }
}

TEST(splash, escape_skips_without_ending_the_program_and_keys_are_flushed) {
    testing_support::work_dir dir;
    testing_support::boot_here([](platform::headless &h) {
        h.press_key(key_escape);
        h.press_key(key_escape);
        h.joy_press(3);
    });
    // Both escape presses are consumed, and the joystick press stays pending; run_frame returning
    // true shows escape did not end the program.
    EXPECT_EQ(key_hit(key_escape), 0);
    EXPECT_EQ(joy_hit(3, 0), 1) << "joystick presses are not flushed";
    EXPECT_TRUE(run_frame());
}

TEST(splash, a_skip_during_the_fade_ends_it_at_once) {
    testing_support::work_dir dir;
    platform::headless &h = testing_support::boot_here([](platform::headless &b) {
        b.schedule(350, {platform::input_event::kind::key, key_space, -1});
    });
    EXPECT_EQ(h.frames(), 350);
    // A space scheduled at frame 350, during the fade, stops the splash there, and the 500 ms wait
    // still follows: 5833.33 + 500 ms.
    EXPECT_NEAR(h.clock_ms(), 350 * 1000.0 / 60.0 + 500, 1e-6);
}

TEST(splash, stands_still_while_the_window_is_inactive) {
    testing_support::work_dir dir;
    platform::headless &h = testing_support::boot_here([](platform::headless &b) {
        b.schedule(10, {platform::input_event::kind::inactive, 1000});
    });
    // The inactive stretch starting at frame 10 adds no splash frames.
    EXPECT_EQ(h.frames(), 431) << "no frame of the splash is lost or gained";
    int pauses = 0, resumes = 0;
    for (const auto &r : platform::audio_log()) {
        pauses += r.op == "pause" && r.channel == music_channel.id;
        resumes += r.op == "resume";
    }
    EXPECT_EQ(pauses, 1);
}
