// The frame loop: its order, the pause trigger, the exit test, the joystick nudge, the inactive
// window and the orderly shutdown.
#include "harness.h"

namespace {

// True when any logged sound operation of that kind names the channel id; the caller clears the
// logs first to limit the search to one frame.
bool channel_op(game &g, const std::string &op, std::int32_t ch) {
    for (const auto &r : g.sounds())
        if (r.op == op && r.channel == ch) return true;
    return false;
}

}  // namespace

// Only a fresh game opens on the title, so the other screens start play first so they have a game
// under them; the frame count rising by one shows the frame was presented before frame() returned
// false.
TEST(frame_loop, escape_ends_every_screen_after_its_frame_is_presented) {
    for (screen state : {screen::play, screen::pause, screen::title, screen::game_over}) {
        SCOPED_TRACE(state);
        game g;
        if (state != screen::title) g.start_play(mini::saltburst);
        game_state = state;
        const int before = g.backend().frames();
        g.backend().press_key(key_escape);
        EXPECT_FALSE(g.frame());
        EXPECT_EQ(g.backend().frames(), before + 1);
    }
}

// Two separate games keep the two ways of ending apart: a quit flag set directly and a close
// request delivered through the backend.
TEST(frame_loop, quit_row_and_close_request_end_the_loop) {
    game g;
    quit_requested = 1;
    EXPECT_FALSE(g.frame());
    game h;
    h.backend().request_close();
    EXPECT_FALSE(h.frame());
}

// Each case starts play and then overwrites the state, and the 200-frame delay holds the game-over
// screen inside its delay so the press cannot be taken as leaving it.
TEST(frame_loop, pause_trigger_by_screen_space_and_joystick_button_two) {
    // Space opens the pause only in play; the pause button pauses play, resumes the pause menu (through
    // its handler, earlier in the frame) and is consumed without effect elsewhere.
    struct {
        bool joystick;
        screen state;
        screen after;
    } cases[] = {
        {false, screen::play, screen::pause},  {false, screen::pause, screen::pause},
        {false, screen::title, screen::title}, {false, screen::game_over, screen::game_over},
        {true, screen::play, screen::pause},   {true, screen::pause, screen::play},
        {true, screen::title, screen::title},  {true, screen::game_over, screen::game_over},
    };
    for (auto [joystick, state, after] : cases) {
        SCOPED_TRACE(testing::Message() << (joystick ? "button 2 in state " : "Space in state ") << state);
        game g;
        g.start_play(mini::saltburst);
        game_state = state;
        over_delay = 200;
        if (joystick)
            g.backend().joy_press(joy_button_pause);
        else
            g.backend().press_key(key_space);
        EXPECT_TRUE(g.frame());
        EXPECT_EQ(game_state, after);
        if (joystick) {
            // A press left unconsumed would still be reported on a later frame and could act a
            // second time.
            EXPECT_EQ(joy_hit(joy_button_pause, 0), 0) << "the press must have been consumed";
        }
    }
}

// Three frames let play start its music; the pointer is moved off the centre first so the jump to
// (320, 265) is observable, and the copied channel identifies the play track after music_channel
// changes.
TEST(frame_loop, opening_the_pause_switches_to_the_intro_track_and_centres_the_pointer) {
    game g;
    g.start_play(mini::saltburst);
    g.frames(3);
    const channel play_track = music_channel;
    g.backend().move(200, 300);
    g.backend().press_key(key_space);
    g.clear_logs();
    g.frame();
    EXPECT_EQ(game_state, screen::pause);
    EXPECT_EQ(mouse_x(), 320);
    EXPECT_EQ(mouse_y(), 265);
    EXPECT_TRUE(channel_op(g, "stop", play_track.id));
    EXPECT_NE(music_channel.id, play_track.id);
    bool intro = false;
    for (const auto &r : g.sounds()) intro |= r.op == "cue" && r.sound == "data\\sb_intro.ogg";
    EXPECT_TRUE(intro);
}

// One frame of play runs before the trigger so the field has been drawn, and the frame count
// checks that the pausing frame is still presented.
TEST(frame_loop, the_frame_that_opens_the_pause_is_presented_with_the_field_and_grabbed_without_the_hud) {
    game g;
    g.start_play(mini::saltburst);
    g.frame();
    g.backend().press_key(key_space);
    g.clear_logs();
    const int frames = g.backend().frames();
    g.frame();
    ASSERT_EQ(game_state, screen::pause);
    EXPECT_EQ(g.backend().frames(), frames + 1);
    bool bubble_drawn = false, score_drawn = false, goal_drawn = false;
    for (const auto &d : g.draws()) {
        bubble_drawn |= d.op == platform::draw_op::image && d.image == sprites.id && d.frame == frame_ring;
        score_drawn |= d.op == platform::draw_op::text && d.text.rfind("Score: ", 0) == 0;
        goal_drawn |= d.op == platform::draw_op::text && d.text.rfind("Goal x", 0) == 0;
    }
    EXPECT_TRUE(bubble_drawn) << "the pausing frame is a play frame";
    // The heads-up display that follows the trigger already sees the pause state: top line only.
    EXPECT_TRUE(score_drawn);
    EXPECT_FALSE(goal_drawn);
    // The grabbed field has no heads-up display: where the score is drawn it shows the background.
    int differing = 0;
    // The area x 2 to 99, y 2 to 23 is where the score is drawn; the top byte is masked off so
    // only the colour channels are compared, and any difference would mean the heads-up display
    // was grabbed into the pause image.
    for (int y = 2; y < 24; ++y)
        for (int x = 2; x < 100; ++x) {
            const std::uint32_t grabbed = platform::image_pixel(pause_image, 0, x, y) & 0xFFFFFF;
            const std::uint32_t background = platform::image_pixel(background_image, 0, x, y) & 0xFFFFFF;
            differing += grabbed != background;
        }
    EXPECT_EQ(differing, 0);
}

// Both keys are queued before one frame; frame() still returning true shows the escape was flushed
// before the exit test could see it.
TEST(frame_loop, the_pause_flushes_an_escape_pressed_in_the_same_frame) {
    // The pause trigger runs before the exit test and flushes the keys when it opens the pause.
    game g;
    g.start_play(mini::saltburst);
    g.backend().press_key(key_space);
    g.backend().press_key(key_escape);
    EXPECT_TRUE(g.frame());
    EXPECT_EQ(game_state, screen::pause);
}

// Values just short of full deflection, 0.99, move nothing; at exactly ±1.0 the pointer moves 6
// pixels on that axis, and starting at (300, 300) leaves room in every direction.
TEST(frame_loop, joystick_nudges_the_pointer_only_at_full_deflection) {
    struct {
        float x, y;
        int dx, dy;
    } cases[] = {
        {0.99f, 0.0f, 0, 0},  {-0.99f, -0.99f, 0, 0}, {1.0f, 0.0f, 6, 0},
        {-1.0f, 0.0f, -6, 0}, {0.0f, -1.0f, 0, -6},   {1.0f, 1.0f, 6, 6},
    };
    for (auto [ax, ay, dx, dy] : cases) {
        SCOPED_TRACE(testing::Message() << ax << "," << ay);
        game g;
        g.backend().move(300, 300);
        g.backend().joy_axis(0, ax);
        g.backend().joy_axis(1, ay);
        g.frame();
        EXPECT_EQ(mouse_x(), 300 + dx);
        EXPECT_EQ(mouse_y(), 300 + dy);
    }
}

// Only the music channel may be paused and resumed while inactive; a pause logged on any other
// channel fails the count.
TEST(frame_loop, inactive_window_pauses_and_resumes_only_the_music) {
    game g;
    g.start_play(mini::saltburst);
    g.frame();
    const channel music = music_channel;
    g.backend().make_inactive(50);
    g.clear_logs();
    const int frames = g.backend().frames();
    g.frame();
    EXPECT_EQ(g.backend().frames(), frames + 1) << "nothing is drawn while inactive";
    EXPECT_TRUE(channel_op(g, "pause", music.id));
    EXPECT_TRUE(channel_op(g, "resume", music.id));
    int ops_on_other_channels = 0;
    for (const auto &r : g.sounds()) ops_on_other_channels += (r.op == "pause" && r.channel != music.id);
    EXPECT_EQ(ops_on_other_channels, 0);
}

// The wait is read from the backend's clock, so the 500 ms appears exactly as a clock difference
// and the test does not sleep.
TEST(shutdown, waits_half_a_second_only_while_music_plays) {
    struct {
        bool music_on;
        double wait;
    } cases[] = {{true, 500}, {false, 0}};
    for (auto [music_on, wait] : cases) {
        SCOPED_TRACE(music_on);
        game g;
        g.frame();
        if (!music_on) stop_channel(music_channel);
        const double before = g.backend().clock_ms();
        shutdown();
        EXPECT_DOUBLE_EQ(g.backend().clock_ms() - before, wait);
    }
}
