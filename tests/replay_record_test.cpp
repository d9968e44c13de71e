// Recording and playing back: every game of a session is recorded from its start to its end, and its
// recording plays back frame for frame as it was played, whatever came before it in the session; an
// edited recording or another game goes out of step at the first check after the difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/snapshot.h"

namespace {

using kind = platform::input_event::kind;

// The game's whole state after each frame of a recorded game, numbered from the game's start.
using state_lines = std::vector<std::string>;

// A session of the real game from its title menu, every game in it recorded, with the state of each
// game's frames kept beside its recording.
class session {
  public:
    explicit session(std::unique_ptr<platform::headless> backend = nullptr) : g_({}, std::move(backend)) {
        recorder_.loop_begins();
    }

    // One frame; false once the loop's exit test held.
    bool frame() {
        const bool going = g_.frame();
        // The frame's state, taken before the recorder sees the frame that may end the game.
        std::string line = printer_.line(platform::tape_frame(), true);
        if (recorder_.in_game()) lines_.push_back(std::move(line));
        recorder_.frame_done(going);
        if (std::optional<replay::recording> r = recorder_.take_finished()) {
            games.push_back(std::move(*r));
            states.push_back(std::move(lines_));
            lines_.clear();
        }
        return going;
    }
    // The system's session ends in the middle of the next frame.
    void session_ends() {
        recorder_.session_ends();
        if (std::optional<replay::recording> r = recorder_.take_finished()) {
            games.push_back(std::move(*r));
            states.push_back(std::move(lines_));
            lines_.clear();
        }
    }
    bool frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!frame()) return false;
        return true;
    }
    // Input taken in with the next frame's picture, as a desktop takes it in, and seen by the frame after.
    void send(const platform::input_event &e) { g_.backend().schedule(g_.backend().frames() + 1, e); }
    // Input taken in now, between frames, as a browser takes in its page's events.
    void now(const platform::input_event &e) { platform::feed_input(e); }
    // A click on a menu row, acted on two frames on.
    void click_row(int row) {
        send({kind::move, 320, 262 + 25 * row});
        send({kind::mouse_button, mouse_left, -1});
        frames(2);
    }

    std::vector<replay::recording> games;
    std::vector<state_lines> states;

  private:
    game g_;
    replay::recorder recorder_;
    replay::state_printer printer_;
    state_lines lines_;
};

// The desktop's pointer: moved outside the picture it stops on the edge, and the game reads where.
class edged_headless : public platform::headless {
  public:
    bool bounds_pointer() const override { return true; }
    void warp_pointer(int x, int y) override {
        const int ex = std::clamp(x, 0, platform::screen_width - 1),
                  ey = std::clamp(y, 0, platform::screen_height - 1);
        if (ex != x || ey != y) platform::input_mouse_position(ex, ey);
    }
};

// The recording played back headless, and the state after each of its frames.
state_lines play_back(const replay::recording &r, replay::verdict *result = nullptr) {
    platform::install_headless();
    std::string why;
    std::unique_ptr<replay::player> p = replay::player::start(r, true, why);
    EXPECT_TRUE(p) << why;
    if (!p) return {};
    replay::state_printer printer;
    printer.set_music_track(replay::decode_snapshot(r.snapshot, why)->music_track);
    platform::audio_log().clear();
    platform::draw_log().clear();
    state_lines lines;
    while (p->frame()) lines.push_back(printer.line(p->frames_played(), true));
    lines.push_back(printer.line(p->frames_played(), true));
    if (result) *result = p->result();
    return lines;
}

// Plays on in "Bladeburst!", "Dizzyburst!" or "Saltburst!": the pointer chases the bubbles, clicks,
// turns and thrusts now and then, the joystick nudges.
void play_a_while(session &s, int frames, int seed) {
    for (int f = 0; f < frames; ++f) {
        const int t = f + seed;
        if (!bubble_list.empty() && t % 3 == 0) {
            const bubble_tag &b = bubble_list.front();
            s.send({kind::move, static_cast<int>(b.x) + t % 7 - 3, static_cast<int>(b.y) + t % 5 - 2});
        }
        if (t % 17 == 0) s.send({kind::mouse_button, mouse_left, -1});
        if (t % 23 == 0) s.send({kind::key, key_left_ctrl, t % 46 == 0 ? 1 : 0});
        if (t % 97 == 0) s.send({kind::joy_axis, 0, 0, t % 194 == 0 ? 1.0f : 0.0f});
        if (!s.frame()) return;
    }
}

}  // namespace

TEST(replay_recording, each_game_of_a_session_plays_back_frame_for_frame) {
    session s;
    // Before the first game: louder effects, quieter music, "Dizzyburst!" chosen.
    s.click_row(3);
    s.click_row(4);
    s.click_row(2);
    s.frames(30);
    s.click_row(0);
    play_a_while(s, 700, 1);
    s.send({kind::key, key_space, -1});  // pause, resume with the joystick, pause and leave
    s.frames(40);
    s.send({kind::joy_button, joy_button_pause, -1});
    play_a_while(s, 300, 2);
    s.send({kind::key, key_space, -1});
    s.frames(20);
    s.click_row(1);
    s.frames(50);
    // A second game of another mini game, with the window going inactive and a pad pulled out.
    s.click_row(2);
    s.click_row(0);
    play_a_while(s, 400, 3);
    s.send({kind::inactive, 5});
    s.send({kind::joy_button, joy_button_fire, 1});
    s.send({kind::joy_gone});
    play_a_while(s, 500, 4);
    s.send({kind::key, key_escape, -1});
    s.frames(5);

    ASSERT_EQ(s.games.size(), 2u);
    EXPECT_EQ(s.games[0].mini_game, mini::dizzyburst);
    EXPECT_EQ(s.games[0].end, replay::game_end::left);
    EXPECT_EQ(s.games[1].mini_game, mini::bladeburst);
    EXPECT_EQ(s.games[1].end, replay::game_end::escape);
    for (std::size_t i = 0; i < s.games.size(); ++i) {
        SCOPED_TRACE("game " + std::to_string(i + 1));
        // Through the file's bytes, as a player's recording goes.
        const replay::read_result file = replay::decode(replay::encode(s.games[i]));
        ASSERT_TRUE(file.replay) << file.error;
        replay::verdict v;
        const state_lines back = play_back(*file.replay, &v);
        ASSERT_EQ(back.size(), s.states[i].size());
        for (std::size_t f = 0; f < back.size(); ++f) ASSERT_EQ(back[f], s.states[i][f]) << "frame " << f + 1;
        EXPECT_EQ(v.line(),
                  "ok " + std::to_string(s.games[i].score) + " " + std::to_string(s.games[i].frames));
        EXPECT_GT(s.games[i].score, 0);
    }
}

TEST(replay_recording, every_way_a_game_ends_ends_its_recording) {
    struct {
        const char *what;
        std::function<void(session &)> end;
        replay::game_end how;
        bool loop_goes_on;
    } cases[] = {
        {"the third marooned character",
         [](session &s) {
             for (int f = 0; f < 20000 && game_state != screen::game_over; ++f) s.frame();
         },
         replay::game_end::game_over, true},
        {"Quit This Game",
         [](session &s) {
             s.send({kind::key, key_space, -1});
             s.frames(3);
             s.click_row(1);
         },
         replay::game_end::left, true},
        {"Escape",
         [](session &s) {
             s.send({kind::key, key_escape, -1});
         },
         replay::game_end::escape, false},
        {"Quit Saltburst!",
         [](session &s) {
             s.send({kind::key, key_space, -1});
             s.frames(3);
             s.click_row(5);
         },
         replay::game_end::quit, false},
        {"a close request", [](session &s) { s.send({kind::close}); }, replay::game_end::closed, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        session s;
        s.click_row(2);
        s.click_row(0);
        play_a_while(s, 200, 5);
        c.end(s);
        const bool going = s.frames(3);
        EXPECT_EQ(going, c.loop_goes_on);
        ASSERT_EQ(s.games.size(), 1u);
        const replay::recording &r = s.games[0];
        EXPECT_EQ(r.end, c.how);
        EXPECT_EQ(static_cast<std::size_t>(r.frames), s.states[0].size());
        std::string why;
        const std::optional<replay::verdict> v = replay::verify(r, why);
        ASSERT_TRUE(v) << why;
        EXPECT_EQ(v->line(), "ok " + std::to_string(r.score) + " " + std::to_string(r.frames));
    }
}

TEST(replay_recording, a_session_ending_mid_game_keeps_the_game_as_far_as_its_last_check) {
    struct {
        const char *what;
        int frames;                      // played in the game before the session ends
        std::optional<int> kept_frames;  // of the recording kept
    } cases[] = {
        {"under a check's length: nothing proved, nothing kept", 45, std::nullopt},
        {"just after a check", 241, 240},
        {"well past a check, with input taken in since", 350, 300},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        session s;
        s.click_row(2);
        s.click_row(0);
        const int start = platform::tape_frame();
        play_a_while(s, c.frames - 1, 7);
        // A click between frames and one with the next picture, neither of which the kept game saw.
        s.now({kind::mouse_button, mouse_left, -1});
        s.send({kind::key, key_space, -1});
        s.frames(1);
        ASSERT_EQ(platform::tape_frame() - start, c.frames);
        s.session_ends();
        if (!c.kept_frames) {
            EXPECT_TRUE(s.games.empty());
            continue;
        }
        ASSERT_EQ(s.games.size(), 1u);
        const replay::read_result file = replay::decode(replay::encode(s.games[0]));
        ASSERT_TRUE(file.replay) << file.error;
        const replay::recording &r = *file.replay;
        EXPECT_EQ(r.end, replay::game_end::closed);
        EXPECT_EQ(r.frames, *c.kept_frames);
        replay::verdict v;
        const state_lines back = play_back(r, &v);
        EXPECT_EQ(v.line(), "ok " + std::to_string(r.score) + " " + std::to_string(r.frames));
        // Frame for frame the game as it was played, up to the check.
        ASSERT_EQ(back.size(), static_cast<std::size_t>(r.frames));
        for (std::size_t f = 0; f < back.size(); ++f) ASSERT_EQ(back[f], s.states[0][f]) << "frame " << f + 1;
    }
}

TEST(replay_recording, a_changed_recording_goes_out_of_step_at_the_first_check_after_the_change) {
    session s;
    s.click_row(0);
    play_a_while(s, 600, 6);
    s.send({kind::key, key_escape, -1});
    s.frames(2);
    ASSERT_EQ(s.games.size(), 1u);
    const replay::recording played = s.games[0];
    ASSERT_GT(played.frames, 500);

    // The last move before frame 300, whose place the pointer keeps until then, one pixel to the right;
    // the first check after it is at frame 300.
    replay::recording moved = played;
    int edited = -1;
    for (std::size_t i = 0; i < moved.events.size(); ++i)
        if (moved.events[i].event.what == kind::move && moved.events[i].frame < 299)
            edited = static_cast<int>(i);
    ASSERT_GE(edited, 0);
    ASSERT_GT(moved.events[static_cast<std::size_t>(edited)].frame, 240);
    moved.events[static_cast<std::size_t>(edited)].event.a += 1;

    replay::recording other_score = played;
    other_score.score += 1;

    // A game that starts from another draw of the random numbers.
    std::string why;
    replay::snapshot snap = *replay::decode_snapshot(played.snapshot, why);
    snap.rnd ^= 1;
    replay::recording other_bubbles = played;
    other_bubbles.snapshot = replay::encode_snapshot(snap);

    struct {
        const char *what;
        const replay::recording &r;
        std::string line;
    } cases[] = {
        {"as played", played, "ok " + std::to_string(played.score) + " " + std::to_string(played.frames)},
        {"a move a pixel off", moved, "out of step at frame 300"},
        {"another score written", other_score,
         "score differs: the replay says " + std::to_string(played.score + 1) + ", the game made " +
             std::to_string(played.score)},
        {"other bubbles", other_bubbles, "out of step at frame 60"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Through the file's bytes: a change written whole, with a right checksum.
        const replay::read_result file = replay::decode(replay::encode(c.r));
        ASSERT_TRUE(file.replay) << file.error;
        const std::optional<replay::verdict> v = replay::verify(*file.replay, why);
        ASSERT_TRUE(v) << why;
        EXPECT_EQ(v->line(), c.line);
        EXPECT_EQ(v->exit_code(), c.line.starts_with("ok") ? 0 : 1);
    }
}

TEST(replay_recording, a_pointer_kept_in_the_picture_when_recorded_is_kept_there_in_play_back) {
    session s(std::make_unique<edged_headless>());
    s.click_row(0);
    play_a_while(s, 100, 7);
    // In the pause menu the joystick pushes the pointer to the left edge and beyond, then up.
    s.send({kind::key, key_space, -1});
    s.frames(3);
    s.send({kind::joy_axis, 0, 0, -1.0f});
    s.frames(80);
    s.send({kind::joy_axis, 0, 0, 0.0f});
    s.send({kind::joy_axis, 1, 0, -1.0f});
    s.frames(80);
    EXPECT_EQ(mouse_x(), 0);
    EXPECT_EQ(mouse_y(), 0);
    s.send({kind::close});
    s.frames(2);
    ASSERT_EQ(s.games.size(), 1u);
    ASSERT_TRUE(s.games[0].pointer_bounded);

    replay::verdict v;
    const state_lines back = play_back(s.games[0], &v);
    EXPECT_EQ(back, s.states[0]);
    EXPECT_EQ(v.what, replay::verdict::kind::ok);
    replay::recording unbounded = s.games[0];
    unbounded.pointer_bounded = false;
    std::string why;
    EXPECT_EQ(replay::verify(unbounded, why)->what, replay::verdict::kind::out_of_step);
}

TEST(replay_watching, space_pauses_the_right_arrow_plays_eight_frames_a_frame_and_escape_leaves) {
    session s;
    s.click_row(0);
    play_a_while(s, 300, 8);
    s.send({kind::key, key_escape, -1});
    s.frames(2);
    ASSERT_EQ(s.games.size(), 1u);

    platform::headless &h = platform::install_headless();
    std::string why;
    std::unique_ptr<replay::watcher> w = replay::watcher::start(s.games[0], why);
    ASSERT_TRUE(w) << why;
    // Each row: what the viewer does before a shown frame, and the recording's frame shown after it.
    struct {
        std::function<void()> viewer;
        int frame;
    } steps[] = {
        {[] {}, 1},
        {[] {}, 2},
        {[&] { h.press_key(key_space); }, 2},  // paused
        {[] {}, 2},
        {[&] { h.press_key(key_space); }, 3},  // going on
        {[&] { h.key(key_arrow_right, true); }, 11},
        {[] {}, 19},
        {[&] { h.key(key_arrow_right, false); }, 20},
        {[&] { h.key(key_left_ctrl, true); }, 21},  // the viewer's keys never reach the game
    };
    for (const auto &st : steps) {
        st.viewer();
        ASSERT_TRUE(w->step());
        EXPECT_EQ(platform::tape_frame(), st.frame);
    }
    EXPECT_FALSE(key_down(key_left_ctrl));
    h.press_key(key_escape);
    EXPECT_FALSE(w->step());
}

TEST(replay_watching, after_the_end_the_game_over_shows_for_three_seconds) {
    session s;
    s.click_row(2);
    s.click_row(0);
    for (int f = 0; f < 20000 && game_state != screen::game_over; ++f) s.frame();
    ASSERT_EQ(s.games.size(), 1u);
    platform::install_headless();
    std::string why;
    std::unique_ptr<replay::watcher> w = replay::watcher::start(s.games[0], why);
    ASSERT_TRUE(w) << why;
    int shown = 0;
    while (w->step()) ++shown;
    EXPECT_EQ(shown, s.games[0].frames + 3 * 60);
    EXPECT_EQ(game_state, screen::game_over);
    EXPECT_EQ(over_delay, 200 - 3 * 60);  // the game-over screen went on, waiting for its delay
}

TEST(replay_recording, input_taken_in_between_frames_plays_back_there) {
    // As in a browser: every event comes between frames, Escape too, whose frame's exit test is the
    // next one's; some come with the frames' pictures as well.
    session s;
    s.click_row(0);
    for (int f = 0; f < 300; ++f) {
        if (!bubble_list.empty() && f % 2 == 0) {
            const bubble_tag &b = bubble_list.front();
            s.now({kind::move, static_cast<int>(b.x) + f % 5, static_cast<int>(b.y) - f % 3});
        }
        if (f % 13 == 0) s.now({kind::mouse_button, mouse_left, -1});
        if (f % 29 == 0) s.send({kind::key, key_left_alt, f % 58 == 0 ? 1 : 0});
        s.frame();
    }
    s.now({kind::key, key_escape, 1});
    s.now({kind::key, key_escape, 0});
    s.frames(2);
    ASSERT_EQ(s.games.size(), 1u);
    EXPECT_EQ(s.games[0].end, replay::game_end::escape);
    EXPECT_EQ(s.games[0].frames, 301);
    replay::verdict v;
    const state_lines back = play_back(*replay::decode(replay::encode(s.games[0])).replay, &v);
    EXPECT_EQ(back, s.states[0]);
    EXPECT_EQ(v.line(), "ok " + std::to_string(s.games[0].score) + " 301");
}
