// The message banner: its phases frame by frame, posts that restart it, the sound of each cue, how it is
// drawn, and that it stands still outside play.
#include "play_scene.h"

namespace {

// Snapshot of the animated fields of the global `message`, taken by value so that later frames do
// not change it.
struct banner_state {
    int enable, growing, counter;
    float alpha, scale;
};

// Copies the fields at the moment of the call; the tests compare these copies across frames.
banner_state now() {
    return {message.enable, message.growing, message.counter, message.alpha, message.scale};
}

// The banner's texts: the only ones drawn with their top edge at 250 (and the shadow's at 252).
std::vector<platform::draw_record> texts(game &g) {
    std::vector<platform::draw_record> out;
    for (const auto &r : g.draws())
        if (r.op == platform::draw_op::text && (r.y == 250.0f || r.y == 252.0f)) out.push_back(r);
    return out;
}

}  // namespace

// Tracing the expectations: a post starts at scale 2.0 and alpha 0.1, and each update moves both
// by 0.04. Alpha is 0.98 after 22 updates and 1 from 23 on. Scale takes until update 26 to settle
// at 1, when growing ends and the hold counter shows 80. The counter reaches 0 at update 106. Then
// each update takes 0.04 from alpha and adds 0.04 to scale, so alpha reaches 0 and the banner goes
// off at update 131.
TEST(feedback_banner, a_message_swells_holds_and_fades_over_131_play_frames) {
    scene s(mini::bladeburst);
    message.new_msg("Ahoy", cue::silent);
    std::vector<banner_state> seen;
    // One update past the 131 the banner lives, to show that it stays off.
    for (int i = 0; i < 132; ++i) {
        s.g.frame();
        seen.push_back(now());
    }
    // Update numbers count from 1, while `seen` counts from 0.
    auto at = [&](int update) { return seen[update - 1]; };
    EXPECT_FLOAT_EQ(at(1).scale, 1.96f);
    EXPECT_FLOAT_EQ(at(1).alpha, 0.14f);
    EXPECT_LT(at(22).alpha, 1.0f);
    EXPECT_EQ(at(23).alpha, 1.0f);
    EXPECT_EQ(at(25).growing, 1) << "scale still just above 1 after 25 updates";
    EXPECT_GT(at(25).scale, 1.0f);
    EXPECT_EQ(at(26).growing, 0);
    EXPECT_EQ(at(26).scale, 1.0f);
    EXPECT_EQ(at(26).counter, 80);
    EXPECT_EQ(at(27).counter, 79);
    EXPECT_EQ(at(106).counter, 0);
    EXPECT_EQ(at(106).alpha, 1.0f);
    EXPECT_FLOAT_EQ(at(107).alpha, 0.96f);
    EXPECT_FLOAT_EQ(at(107).scale, 1.04f);
    EXPECT_EQ(at(130).enable, 1);
    EXPECT_GT(at(130).alpha, 0.0f);
    EXPECT_EQ(at(131).enable, 0);
    EXPECT_EQ(at(131).alpha, 0.0f);
    EXPECT_EQ(at(132).alpha, 0.0f);

    // Two texts (shadow, then text) on every one of the 131 updates, the last one at alpha 0.
    const auto drawn = texts(s.g);
    // Update 131 still draws both texts at alpha 0, and update 132 draws none because the banner
    // is off by then.
    ASSERT_EQ(drawn.size(), 2u * 131);
    EXPECT_EQ(drawn.back().alpha, 0.0f);
}

TEST(feedback_banner, a_post_restarts_the_animation_from_any_phase) {
    // Going by the phases traced above, 10 falls in the swell, 60 in the hold and 120 in the fade.
    for (int after : {10, 60, 120}) {
        SCOPED_TRACE(after);
        scene s(mini::saltburst);
        message.new_msg("first", cue::silent);
        s.g.frames(after);
        // An arbitrary x, so the test can tell whether `new_msg` writes it.
        message.x = 123;
        const int counter = message.counter;
        message.new_msg("second", cue::silent);
        EXPECT_EQ(message.text, "second");
        EXPECT_EQ(message.enable, 1);
        EXPECT_EQ(message.growing, 1);
        EXPECT_EQ(message.scale, 2.0f);
        EXPECT_EQ(message.alpha, 0.1f);
        EXPECT_EQ(message.y, 250.0f);
        EXPECT_EQ(message.x, 123.0f) << "x and counter are left as they were";
        EXPECT_EQ(message.counter, counter);
        // Whatever counter was left, the banner is off again 131 frames after the restart.
        s.g.frames(131);
        EXPECT_EQ(message.enable, 0);
    }
}

// Forty frames in, the banner is holding. For 30 frames in each other screen it is neither drawn
// nor advanced, yet it stays enabled. The first frame back in play resumes the countdown.
TEST(feedback_banner, outside_play_the_banner_is_frozen_and_hidden) {
    for (screen state : {screen::pause, screen::title, screen::game_over}) {
        SCOPED_TRACE(state);
        scene s(mini::saltburst);
        message.new_msg("Marooned! -250 pts", cue::silent);
        s.g.frames(40);
        const banner_state before = now();
        game_state = state;
        over_delay = 1000;
        // Dropping the earlier logs leaves only the draws of the 30 frames outside play for
        // `texts()` to see.
        s.g.clear_logs();
        s.g.frames(30);
        for (const auto &r : texts(s.g)) EXPECT_NE(r.text, "Marooned! -250 pts");
        EXPECT_EQ(message.counter, before.counter);
        EXPECT_EQ(message.alpha, before.alpha);
        EXPECT_EQ(message.enable, 1);
        game_state = screen::play;
        s.g.frame();
        // The countdown resumes from the frozen value, one step per play frame.
        EXPECT_EQ(message.counter, before.counter - 1);
    }
}

// `reset` only clears `enable`, so the text, counter and alpha survive it.
TEST(feedback_banner, reset_hides_the_banner_and_keeps_the_rest) {
    scene s(mini::saltburst);
    message.new_msg("Excellent! - Round: 2", cue::silent);
    s.g.frames(50);
    const banner_state before = now();
    player_tag::reset();
    EXPECT_EQ(message.enable, 0);
    EXPECT_EQ(message.text, "Excellent! - Round: 2");
    EXPECT_EQ(message.counter, before.counter);
    EXPECT_EQ(message.alpha, before.alpha);
}

// Values outside the named cues, such as 4 and -1, play nothing, just as `cue::silent` does. The
// banner is still enabled for every one of them.
TEST(feedback_banner, each_post_plays_the_sound_of_its_cue) {
    struct {
        cue sound_cue;
        const char *sound;  // nullptr: silent
    } cases[] = {
        {cue::silent, nullptr},
        {cue::bonus, "data\\getbonus.ogg"},
        {cue::round, "data\\newround.ogg"},
        {cue::marooned, "data\\marooned.ogg"},
        {static_cast<cue>(4), nullptr},
        {static_cast<cue>(-1), nullptr},
    };
    for (auto c : cases) {
        SCOPED_TRACE(static_cast<int>(c.sound_cue));
        scene s(mini::saltburst);
        message.new_msg("", c.sound_cue);
        // Only records with op "cue" count, and each must carry the sound expected for the case.
        int cues = 0;
        for (const auto &r : s.g.sounds())
            if (r.op == "cue") {
                ++cues;
                EXPECT_EQ(r.sound, c.sound);
            }
        EXPECT_EQ(cues, c.sound ? 1 : 0);
        EXPECT_EQ(message.enable, 1) << "the banner shows whatever the cue";
    }
    // Several posts in one frame: the last text stays, every post plays its own sound.
    scene s(mini::saltburst);
    message.new_msg("one", cue::bonus);
    message.new_msg("two", cue::round);
    message.new_msg("three", cue::marooned);
    EXPECT_EQ(message.text, "three");
    EXPECT_EQ(s.cues(bonus_sound) + s.cues(round_sound) + s.cues(marooned_sound), 3);
}

TEST(feedback_banner, drawn_centred_on_320_with_a_shadow_two_pixels_off) {
    for (const char *text : {"New Best Score!", ""}) {
        SCOPED_TRACE(text);
        scene s(mini::bladeburst);
        message.new_msg(text, cue::silent);
        s.g.frame();
        // After one frame the scale is 1.96, so a text of width w starts at 320 - 0.98w. That
        // centres the scaled text on x 320.
        const float want_x = 320.0f - static_cast<float>(text_width(text)) * message.scale / 2.0f;
        EXPECT_EQ(message.x, want_x);
        const auto drawn = texts(s.g);
        ASSERT_EQ(drawn.size(), 2u);
        // The shadow is drawn first, 2 pixels right and down, in dark grey 20,20,20. The text
        // itself follows in yellow 250,250,0.
        const auto &shadow = drawn[0], &front = drawn[1];
        EXPECT_EQ(shadow.text, text);
        EXPECT_EQ(shadow.x, want_x + 2);
        EXPECT_EQ(shadow.y, 252.0f);
        EXPECT_EQ(shadow.r, 20);
        EXPECT_EQ(shadow.g, 20);
        EXPECT_EQ(shadow.b, 20);
        EXPECT_EQ(front.x, want_x);
        EXPECT_EQ(front.y, 250.0f);
        EXPECT_EQ(front.r, 250);
        EXPECT_EQ(front.g, 250);
        EXPECT_EQ(front.b, 0);
        // Both draws share the banner's current alpha and scale, and neither is rotated.
        for (const auto &r : drawn) {
            EXPECT_EQ(r.blend, blend_alpha);
            EXPECT_FLOAT_EQ(r.alpha, 0.14f);
            EXPECT_FLOAT_EQ(r.sx, 1.96f);
            EXPECT_FLOAT_EQ(r.sy, 1.96f);
            EXPECT_EQ(r.rotation, 0.0f);
        }
    }
}
