// Polled input: hit counts of keys, mouse buttons and joystick buttons, held states, flushes, the
// pointer and the joystick on port 0; the input tape, recording and playing back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "platform/core/core.h"
#include "platform/headless/headless.h"

namespace {

// One bank of buttons as the game reads it and a backend feeds it.
struct device {
    const char *name;
    std::function<void(int, bool)> feed;
    std::function<int(int)> hit;
    std::function<bool(int)> down;
    std::function<void()> flush;
    int button;
};

std::vector<device> devices() {
    return {
        {"key", platform::input_key, [](int c) { return key_hit(c); }, [](int c) { return key_down(c); },
         flush_keys, key_space},
        {"mouse", platform::input_mouse_button, [](int b) { return mouse_hit(b); },
         [](int b) { return mouse_down(b); }, flush_mouse, mouse_left},
        {"joystick", platform::input_joy_button, [](int b) { return joy_hit(b); },
         [](int b) { return joy_down(b); }, [] {}, 2},
    };
}

class input_state : public testing::Test {
  protected:
    void SetUp() override { platform::reset_input(); }
    void TearDown() override { platform::reset_input(); }
};

using input_hits = input_state;
using input_pointer = input_state;

// The tape on a headless backend: frames presented one at a time, the window's answers scripted.
class input_tape : public testing::Test {
  protected:
    void SetUp() override { backend_ = &platform::install_headless(); }
    void TearDown() override { platform::reset_core(); }
    platform::headless &backend() { return *backend_; }

  private:
    platform::headless *backend_ = nullptr;
};

using kind = platform::input_event::kind;

// Events as "FRAME kind a b" for comparing tapes at a glance.
std::vector<std::string> words(const std::vector<platform::taped_event> &tape) {
    std::vector<std::string> out;
    for (const platform::taped_event &t : tape)
        out.push_back(std::to_string(t.frame) + " " + std::to_string(static_cast<int>(t.event.what)) + " " +
                      std::to_string(t.event.a) + " " + std::to_string(t.event.b) +
                      (t.event.what == kind::joy_axis ? " " + std::to_string(t.event.value) : ""));
    return out;
}

std::string word(int frame, kind k, int a = 0, int b = 0) { return words({{frame, {k, a, b}}})[0]; }

// Where the desktop's pointer goes when moved outside the picture: onto its edge, read back at once.
class edged_backend : public platform::headless {
  public:
    bool bounds_pointer() const override { return true; }
    void warp_pointer(int x, int y) override {
        platform::input_mouse_position(std::clamp(x, 0, 639), std::clamp(y, 0, 479));
    }
};

}  // namespace

TEST_F(input_hits, presses_are_counted_until_queried) {
    // Each row: the events fed (true down, false up), the hits then reported, the held state.
    struct {
        const char *what;
        std::vector<bool> events;
        int hits;
        bool held;
    } cases[] = {
        {"nothing", {}, 0, false},
        {"a press and its release", {true, false}, 1, false},
        {"held down", {true}, 1, true},
        {"three presses", {true, false, true, false, true, false}, 3, false},
        {"repeated downs of one held press", {true, true, true}, 1, true},
        {"a release alone", {false}, 0, false},
    };
    for (const device &d : devices()) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(d.name) + ": " + c.what);
            platform::reset_input();
            for (bool down : c.events) d.feed(d.button, down);
            EXPECT_EQ(d.down(d.button), c.held);
            EXPECT_EQ(d.hit(d.button), c.hits);
            EXPECT_EQ(d.hit(d.button), 0);  // the query cleared them
            EXPECT_EQ(d.down(d.button), c.held);
        }
    }
}

TEST_F(input_hits, a_query_clears_only_its_own_count) {
    for (const device &d : devices()) {
        SCOPED_TRACE(d.name);
        platform::reset_input();
        for (int b : {d.button, d.button + 1}) {
            d.feed(b, true);
            d.feed(b, false);
        }
        EXPECT_EQ(d.hit(d.button), 1);
        EXPECT_EQ(d.hit(d.button), 0);
        EXPECT_EQ(d.hit(d.button + 1), 1);
    }
    // Keys and mouse buttons of the same number are counted apart.
    platform::reset_input();
    platform::input_key(mouse_left, true);
    platform::input_mouse_button(mouse_left, true);
    EXPECT_EQ(key_hit(mouse_left), 1);
    EXPECT_EQ(mouse_hit(mouse_left), 1);
}

TEST_F(input_hits, flushes_clear_hits_but_not_what_is_held) {
    platform::input_key(key_escape, true);                                        // held
    platform::input_key(key_space, true), platform::input_key(key_space, false);  // pressed and let go
    platform::input_mouse_button(mouse_left, true);
    platform::input_mouse_button(mouse_right, true), platform::input_mouse_button(mouse_right, false);
    platform::input_joy_button(0, true), platform::input_joy_button(0, false);

    flush_keys();
    EXPECT_EQ(key_hit(key_escape), 0);
    EXPECT_EQ(key_hit(key_space), 0);
    EXPECT_TRUE(key_down(key_escape));
    EXPECT_FALSE(key_down(key_space));
    EXPECT_EQ(joy_hit(0), 1);  // neither flush touches the joystick

    platform::input_mouse_button(mouse_right, true), platform::input_mouse_button(mouse_right, false);
    platform::input_key(key_space, true), platform::input_key(key_space, false);
    flush_mouse();
    EXPECT_EQ(mouse_hit(mouse_left), 0);
    EXPECT_EQ(mouse_hit(mouse_right), 0);
    EXPECT_TRUE(mouse_down(mouse_left));
    EXPECT_EQ(key_hit(key_space), 1);  // the key pressed since the key flush survives the mouse flush

    // A button held through a flush counts again only when pressed anew.
    platform::input_key(key_escape, true);
    EXPECT_EQ(key_hit(key_escape), 0);
    platform::input_key(key_escape, false), platform::input_key(key_escape, true);
    EXPECT_EQ(key_hit(key_escape), 1);
}

TEST_F(input_hits, codes_out_of_range_are_harmless) {
    for (int code : {-1, -1000, 256, 1000, 1 << 30}) {
        SCOPED_TRACE(code);
        platform::input_key(code, true);
        platform::input_mouse_button(code, true);
        platform::input_joy_button(code, true);
        EXPECT_EQ(key_hit(code), 0);
        EXPECT_FALSE(key_down(code));
        EXPECT_EQ(mouse_hit(code), 0);
        EXPECT_FALSE(mouse_down(code));
        EXPECT_EQ(joy_hit(code), 0);
        EXPECT_FALSE(joy_down(code));
    }
    // The highest real key code still works.
    platform::input_key(255, true);
    EXPECT_EQ(key_hit(255), 1);
}

TEST_F(input_pointer, joystick_is_read_on_port_zero_only) {
    platform::input_joy_axis(0, -1.0f);
    platform::input_joy_axis(1, 1.0f);
    platform::input_joy_button(2, true);
    for (int port : {1, 2, -1}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(joy_x(port), 0.0f);
        EXPECT_EQ(joy_y(port), 0.0f);
        EXPECT_EQ(joy_hit(2, port), 0);
        EXPECT_FALSE(joy_down(2, port));
    }
    // The other ports' queries took nothing from port 0.
    EXPECT_EQ(joy_x(), -1.0f);
    EXPECT_EQ(joy_y(), 1.0f);
    EXPECT_EQ(joy_hit(2), 1);
    EXPECT_TRUE(joy_down(2));
}

TEST_F(input_pointer, axes_keep_their_values_and_ignore_other_axes) {
    for (float v : {-1.0f, -0.5f, 0.0f, 0.99f, 1.0f}) {
        SCOPED_TRACE(v);
        platform::input_joy_axis(0, v);
        platform::input_joy_axis(1, -v);
        EXPECT_EQ(joy_x(), v);
        EXPECT_EQ(joy_y(), -v);
    }
    platform::input_joy_axis(0, 0.25f);
    platform::input_joy_axis(1, 0.75f);
    for (int axis : {2, 3, 5, -1}) platform::input_joy_axis(axis, 1.0f);
    EXPECT_EQ(joy_x(), 0.25f);
    EXPECT_EQ(joy_y(), 0.75f);
}

TEST_F(input_pointer, move_mouse_sets_the_position_the_game_reads) {
    platform::input_mouse_position(10, 20);
    EXPECT_EQ(mouse_x(), 10);
    EXPECT_EQ(mouse_y(), 20);
    move_mouse(320, 265);
    EXPECT_EQ(mouse_x(), 320);
    EXPECT_EQ(mouse_y(), 265);
    move_mouse(-6, 700);  // the game does not clamp, and neither does the pointer it reads back
    EXPECT_EQ(mouse_x(), -6);
    EXPECT_EQ(mouse_y(), 700);
}

TEST_F(input_tape, each_event_is_taped_with_the_frames_presented_before_it) {
    platform::start_taping();
    platform::input_key(key_space, true);
    present_frame();
    platform::input_key(key_space, false);
    platform::input_mouse_button(mouse_left, true);
    present_frame();
    present_frame();
    platform::input_joy_button(3, true);
    platform::input_key(999, true);     // no key the game can read: not taped
    platform::input_joy_axis(2, 1.0f);  // nor an axis past the first stick
    EXPECT_EQ(platform::tape_frame(), 3);
    EXPECT_EQ(words(platform::stop_taping()),
              (std::vector<std::string>{word(0, kind::key, key_space, 1), word(1, kind::key, key_space, 0),
                                        word(1, kind::mouse_button, mouse_left, 1),
                                        word(3, kind::joy_button, 3, 1)}));
    // The game saw them all.
    EXPECT_FALSE(key_down(key_space));
    EXPECT_TRUE(mouse_down(mouse_left));
    EXPECT_TRUE(joy_down(3));
}

TEST_F(input_tape, only_a_frames_last_position_and_axis_readings_are_taped) {
    platform::input_mouse_position(5, 5);
    platform::start_taping();
    platform::input_mouse_position(5, 5);  // where the pointer is already: nothing
    present_frame();
    platform::input_mouse_position(10, 10);
    platform::input_key('A', true);
    platform::input_mouse_position(20, 20);
    platform::input_joy_axis(0, 0.5f);
    platform::input_joy_axis(0, 1.0f);
    platform::input_joy_gone();  // sets the axes: readings before and after it stay apart
    platform::input_joy_axis(0, -1.0f);
    present_frame();
    platform::input_mouse_position(20, 30);
    const std::vector<std::string> tape = words(platform::stop_taping());
    EXPECT_EQ(tape, (std::vector<std::string>{
                        word(1, kind::move, 20, 20), word(1, kind::key, 'A', 1),
                        words({{1, {kind::joy_axis, 0, 0, 1.0f}}})[0], word(1, kind::joy_gone),
                        words({{1, {kind::joy_axis, 0, 0, -1.0f}}})[0], word(2, kind::move, 20, 30)}));
}

TEST_F(input_tape, the_window_answers_the_game_took_are_taped) {
    platform::start_taping();
    present_frame();
    backend().make_inactive(3);
    while (window_inactive()) {
    }
    backend().request_close();
    present_frame();
    EXPECT_TRUE(close_requested());
    EXPECT_EQ(words(platform::stop_taping()),
              (std::vector<std::string>{word(1, kind::inactive, 3), word(2, kind::close)}));
}

TEST_F(input_tape, the_games_own_pointer_moves_are_not_input) {
    platform::reset_core();
    platform::install_headless(std::make_unique<edged_backend>());
    platform::start_taping();
    move_mouse(-6, 200);
    EXPECT_EQ(mouse_x(), 0);  // the backend kept it on the edge
    EXPECT_EQ(mouse_y(), 200);
    EXPECT_TRUE(platform::stop_taping().empty());
}

TEST_F(input_tape, a_tape_plays_each_event_once_its_frame_is_presented) {
    platform::play_tape(
        {{0, {kind::key, 'A', -1}}, {2, {kind::move, 100, 50}}, {2, {kind::inactive, 2}}, {3, {kind::close}}},
        false);
    EXPECT_EQ(key_hit('A'), 1);  // frame 0: at once
    present_frame();
    EXPECT_NE(mouse_x(), 100);
    EXPECT_FALSE(window_inactive());
    present_frame();
    EXPECT_EQ(mouse_x(), 100);
    EXPECT_TRUE(window_inactive());
    EXPECT_TRUE(window_inactive());
    EXPECT_FALSE(window_inactive());
    EXPECT_FALSE(close_requested());
    backend().request_close();  // the viewer's window, not the recording's
    present_frame();
    EXPECT_TRUE(close_requested());
    EXPECT_FALSE(close_requested());
}

TEST_F(input_tape, while_a_tape_plays_the_backends_input_is_the_viewers) {
    platform::play_tape({}, false);
    platform::input_key(key_space, true);
    platform::input_mouse_position(7, 8);
    EXPECT_FALSE(key_down(key_space));
    EXPECT_EQ(key_hit(key_space), 0);
    EXPECT_NE(mouse_x(), 7);
    EXPECT_TRUE(platform::viewer_key_down(key_space));
    EXPECT_EQ(platform::viewer_key_hit(key_space), 1);
    platform::stop_taping();
    platform::input_key('B', true);
    EXPECT_TRUE(key_down('B'));
}

TEST_F(input_tape, a_played_pointer_keeps_to_the_picture_when_its_recording_did) {
    struct {
        bool bounded;
        int x, y, read_x, read_y;
    } cases[] = {
        {true, -6, 200, 0, 200},
        {true, 700, 500, 639, 479},
        {true, 320, 265, 320, 265},
        {false, -6, 700, -6, 700},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.bounded ? " bounded" : ""));
        platform::play_tape({}, c.bounded);
        move_mouse(c.x, c.y);
        EXPECT_EQ(mouse_x(), c.read_x);
        EXPECT_EQ(mouse_y(), c.read_y);
        platform::stop_taping();
    }
}

TEST_F(input_tape, events_between_frames_are_taped_so_and_played_after_the_frame_ends) {
    platform::start_taping();
    platform::input_key('A', true);  // after the pass that began the recording
    present_frame();
    platform::input_key('B', true);  // with frame 1's picture
    platform::tape_frame_ended();
    platform::input_key('C', true);  // after frame 1's exit test: a browser's page events
    const std::vector<platform::taped_event> tape = platform::stop_taping();
    ASSERT_EQ(tape.size(), 3u);
    EXPECT_TRUE(tape[0].between_frames);
    EXPECT_EQ(tape[0].frame, 0);
    EXPECT_FALSE(tape[1].between_frames);
    EXPECT_TRUE(tape[2].between_frames);
    EXPECT_EQ(tape[2].frame, 1);

    platform::reset_input();
    platform::play_tape(tape, false);
    EXPECT_TRUE(key_down('A'));
    present_frame();
    EXPECT_TRUE(key_down('B'));
    EXPECT_FALSE(key_down('C'));  // the frame's exit test does not see it
    platform::tape_frame_ended();
    EXPECT_TRUE(key_down('C'));
}
