// The game-over screen: the delay, the prompt, the inputs that leave and those that are discarded.
#include "harness.h"

namespace {

// The game-over screen is set directly instead of being reached through play, so each test starts
// with the full 200-frame delay and knows exactly how many frames remain before the prompt.
game at_game_over() {
    game g;
    g.start_play(mini::saltburst);
    stop_channel(music_channel);
    game_state = screen::game_over;
    over_delay = 200;
    return g;
}

// Matches any text draw of the prompt, shadow or text, in the logs kept since the last clear_logs,
// so callers clear the logs before the frame they inspect.
bool prompt_drawn(game &g) {
    for (const auto &d : g.draws())
        if (d.op == platform::draw_op::text && d.text == "Click Mouse or Joy Button") return true;
    return false;
}

}  // namespace

TEST(game_over, prompt_appears_on_the_201st_frame) {
    game g = at_game_over();
    // Each of frames 1 to 200 counts the delay down by one, so over_delay reaches 0 after frame
    // 200 with no prompt yet, and frame 201 is the first to draw it.
    for (int f = 1; f <= 200; ++f) {
        g.clear_logs();
        g.frame();
        ASSERT_FALSE(prompt_drawn(g)) << "frame " << f;
    }
    EXPECT_EQ(over_delay, 0);
    g.clear_logs();
    g.frame();
    EXPECT_TRUE(prompt_drawn(g));
}

// The input arrives at frame 150, inside the delay, and the delay ends after 50 more frames; the
// final frame is then the first prompt frame, where only the waiting joystick press leaves for the
// title.
TEST(game_over, clicks_during_the_delay_are_discarded_but_joystick_presses_wait) {
    struct {
        const char *input;
        int leaves_on_first_prompt_frame;
    } cases[] = {{"left", 0}, {"right", 0}, {"joy0", 1}};
    for (auto [input, leaves] : cases) {
        SCOPED_TRACE(input);
        game g = at_game_over();
        g.frames(150);
        const std::string what = input;
        if (what == "left") g.backend().click(mouse_left);
        if (what == "right") g.backend().click(mouse_right);
        if (what == "joy0") g.backend().joy_press(joy_button_fire);
        g.frames(50);
        g.frame();
        EXPECT_EQ(game_state, leaves ? screen::title : screen::game_over);
    }
}

// The 200 frames use up the delay, so the click is taken on the next frame; leaving puts the
// pointer on the title menu's first row (y 265) and cues the select and intro sounds once each.
TEST(game_over, a_click_after_the_delay_returns_to_the_title_menu) {
    for (int button : {mouse_left, mouse_right}) {
        SCOPED_TRACE(button);
        game g = at_game_over();
        g.frames(200);
        g.backend().move(100, 100);
        g.backend().click(button);
        g.clear_logs();
        g.frame();
        EXPECT_EQ(game_state, screen::title);
        EXPECT_EQ(mouse_y(), 265);
        int select = 0, intro = 0;
        for (const auto &r : g.sounds()) {
            select += r.op == "cue" && r.sound == "data\\rapierselect.ogg";
            intro += r.op == "cue" && r.sound == "data\\sb_intro.ogg";
        }
        EXPECT_EQ(select, 1);
        EXPECT_EQ(intro, 1);
    }
}

// Each title is drawn twice, shadow first: the shadow sits 4 pixels right with red 20 and the text
// follows with blue 20, both centred with integer halving, e.g. w 101 gives x 274 and 270.
TEST(game_over, titles_and_their_shadows_sit_where_drawn) {
    game g = at_game_over();
    g.frames(200);
    g.clear_logs();
    g.frame();
    struct {
        const char *text;
        float shadow_y, y;
    } cases[] = {{"You Are Marooned!", 102, 100},
                 {"- GAME OVER -", 188, 192},
                 {"Click Mouse or Joy Button", 288, 292}};
    for (auto [text, shadow_y, y] : cases) {
        SCOPED_TRACE(text);
        std::vector<platform::draw_record> drawn;
        for (const auto &d : g.draws())
            if (d.op == platform::draw_op::text && d.text == text) drawn.push_back(d);
        ASSERT_EQ(drawn.size(), 2u);
        const int w = text_width(text);
        EXPECT_EQ(drawn[0].x, 324 - w / 2);
        EXPECT_EQ(drawn[0].y, shadow_y);
        EXPECT_EQ(drawn[0].r, 20);
        EXPECT_EQ(drawn[1].x, 320 - w / 2);
        EXPECT_EQ(drawn[1].y, y);
        EXPECT_EQ(drawn[1].b, 20);
    }
}
