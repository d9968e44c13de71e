// The title and pause menus: the picked row, the drawing of the rows, every row's action, the volume
// cycles, resuming and leaving a game.
#include "harness.h"

namespace {

// Stands for "no row", both when the pointer is outside the menu and when the row under it is not
// highlighted.
constexpr int none = -1;

// The rows drawn in the last frame, in order, with the tint of each (the texts, not their shadows).
struct drawn_row {
    std::string text;
    int r, g, b;
};
// The menu rows lie in the y band 250 to 375; draws tinted (5, 5, 5) are left out so each row
// appears once.
std::vector<drawn_row> rows_drawn(game &g) {
    std::vector<drawn_row> rows;
    for (const auto &d : g.draws())
        if (d.op == platform::draw_op::text && d.y >= 250 && d.y <= 375 &&
            !(d.r == 5 && d.g == 5 && d.b == 5))
            rows.push_back({d.text, d.r, d.g, d.b});
    return rows;
}

// The first row drawn with blue 150 is the highlighted one; none when no row has that tint.
int highlighted_row(game &g) {
    const auto rows = rows_drawn(g);
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].b == 150) return static_cast<int>(i);
    return none;
}

// Counts cue operations of the given file, so a cue played twice shows as 2.
int cues_of(game &g, const std::string &name) {
    int n = 0;
    for (const auto &r : g.sounds()) n += r.op == "cue" && r.sound == name;
    return n;
}

// Clicks at the pointer position y in the current menu and runs one frame.
void click_at(game &g, int y) {
    // x stays at 320 so only y picks the row, and the logs are cleared before the frame so they
    // hold just the click's frame.
    g.backend().move(320, y);
    g.backend().click(mouse_left);
    g.clear_logs();
    g.frame();
}

}  // namespace

// One game is reused and the pointer moves between frames: row 0 spans 226 to 274, rows 1 to 5 are
// 25 pixels each from 275, so 350 is row 4 and 400 lies past the last row.
TEST(menu, picked_row_follows_pointer_y) {
    struct {
        int y;
        int row;
    } cases[] = {
        {225, none}, {226, 0}, {250, 0}, {274, 0}, {275, 1}, {299, 1},
        {300, 2},    {349, 3}, {350, 4}, {375, 5}, {399, 5}, {400, none},
    };
    game g;
    for (auto [y, row] : cases) {
        SCOPED_TRACE(y);
        g.backend().move(400, y);
        g.clear_logs();
        g.frame();
        // Row 1 is red in the title menu even under the pointer.
        EXPECT_EQ(highlighted_row(g), row == 1 ? none : row);
    }
}

TEST(menu, rows_read_their_labels_and_values) {
    game g;
    g.frame();
    const auto rows = rows_drawn(g);
    ASSERT_EQ(rows.size(), 6u);
    const char *expected[] = {"Start New Game",     "Quit This Game",       "Mini Game: Saltburst!",
                              "Music Volume: 100%", "SoundFX Volume: 100%", "Quit Saltburst!"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[i].text, expected[i]);
    EXPECT_EQ(rows[1].g, 0) << "row 1 is red in the title menu";
}

// The preset score of 999 shows the reset; y 260 is inside row 0, and a new game's goal is 10.
TEST(menu, start_new_game_resets_and_plays_the_play_track) {
    game g;
    players[mini::saltburst].score = 999;
    click_at(g, 260);
    EXPECT_EQ(game_state, screen::play);
    EXPECT_EQ(players[mini::saltburst].score, 0);
    EXPECT_EQ(players[mini::saltburst].goal, 10);
    EXPECT_EQ(cues_of(g, "data\\rapierselect.ogg"), 1);
    EXPECT_EQ(cues_of(g, "data\\sb_play.ogg"), 1);
}

// y 280 is row 1; in the title menu it keeps the title but starts a new intro channel, so the
// channel id changes.
TEST(menu, quit_this_game_in_the_title_menu_restarts_the_intro) {
    game g;
    const channel intro = music_channel;
    click_at(g, 280);
    EXPECT_EQ(game_state, screen::title);
    EXPECT_EQ(mouse_y(), 265);
    EXPECT_EQ(cues_of(g, "data\\rapierselect.ogg"), 1);
    EXPECT_EQ(cues_of(g, "data\\sb_intro.ogg"), 1);
    EXPECT_NE(music_channel.id, intro.id);
}

// y 310 is row 2; from the default Saltburst the choice cycles Dizzyburst, Bladeburst, Saltburst
// and round again, one step and one select cue per click.
TEST(menu, mini_game_cycles_with_a_sound_each_click) {
    game g;
    for (mini expected : {mini::dizzyburst, mini::bladeburst, mini::saltburst, mini::dizzyburst}) {
        click_at(g, 310);
        EXPECT_EQ(mini_game, expected);
        EXPECT_EQ(cues_of(g, "data\\rapierselect.ogg"), 1);
    }
}

// y 330 is row 3. The expected volume is built from the same ten float additions of 0.1f, so the
// exact comparison holds only if the game adds its steps the same way rather than computing step
// times 0.1.
TEST(menu, volume_steps_cycle_through_eleven_settings_summed_in_floats) {
    game g;
    // From 100%: Off, then 10% ... 100% again; the tenth click from Off sums to 1.0000001.
    click_at(g, 330);
    EXPECT_EQ(music_step, 0);
    EXPECT_EQ(music_volume, 0.0f);
    for (int i = 1; i <= 10; ++i) click_at(g, 330);
    EXPECT_EQ(music_step, 10);
    float sum = 0;
    for (int i = 0; i < 10; ++i) sum += 0.1f;
    EXPECT_EQ(music_volume, sum);
    EXPECT_NE(music_volume, 1.0f);
    EXPECT_EQ(cues_of(g, "data\\rapierselect.ogg"), 0) << "music clicks are silent";
}

// The new volume is set on the channel already playing, not saved for the next track.
TEST(menu, music_volume_applies_to_the_playing_track_at_once) {
    game g;
    click_at(g, 330);
    bool set = false;
    for (const auto &r : g.sounds())
        set |= r.op == "volume" && r.channel == music_channel.id && r.volume == 0.0f;
    EXPECT_TRUE(set);
}

// y 355 is row 4; the select cue after the click plays on a channel set to volume 0, the new
// setting.
TEST(menu, effects_volume_click_plays_the_select_sound_at_the_new_volume) {
    game g;
    click_at(g, 355);
    EXPECT_EQ(sfx_step, 0);
    ASSERT_EQ(cues_of(g, "data\\rapierselect.ogg"), 1);
    bool silent = false;
    for (const auto &r : g.sounds())
        silent |= r.op == "volume" && r.volume == 0.0f && r.channel != music_channel.id;
    EXPECT_TRUE(silent);
}

// y 380 is row 5; the frame still runs and then returns false with the quit flag set.
TEST(menu, quit_row_ends_the_program_after_the_frame) {
    game g;
    g.backend().move(320, 380);
    g.backend().click(mouse_left);
    EXPECT_FALSE(g.frame());
    EXPECT_EQ(quit_requested, 1);
}

// y 420 is below every row; the key pressed before the click shows that the flush empties the keys
// too.
TEST(menu, a_click_on_no_row_only_flushes) {
    game g;
    g.backend().press_key('A');
    click_at(g, 420);
    EXPECT_EQ(game_state, screen::title);
    EXPECT_TRUE(g.sounds().empty() || cues_of(g, "data\\rapierselect.ogg") == 0);
    EXPECT_EQ(key_hit('A'), 0) << "keys flushed";
}

// Alone, the joystick fire press acts as a click on row 2; with a mouse click in the same frame
// only one step is taken, and joy_hit still reporting 1 shows the press was never read.
TEST(menu, joystick_button_zero_clicks_only_when_the_mouse_did_not) {
    game g;
    g.backend().move(320, 310);
    g.backend().joy_press(joy_button_fire);
    g.frame();
    EXPECT_EQ(mini_game, mini::dizzyburst);
    g.backend().click(mouse_left);
    g.backend().joy_press(joy_button_fire);
    g.frame();
    EXPECT_EQ(mini_game, mini::bladeburst) << "one click, not two";
    EXPECT_EQ(joy_hit(joy_button_fire, 0), 1) << "the joystick press was not queried";
}

// A fresh game opens on the title with the pointer at (320, 265), inside row 0's band.
TEST(menu, every_entry_puts_the_pointer_on_the_first_row) {
    game g;
    EXPECT_EQ(mouse_x(), 320);
    EXPECT_EQ(mouse_y(), 265);
}

// y 260 starts a game and later picks row 0 of the pause menu, Resume; the unchanged score and
// bubble count show the same game continues.
TEST(pause_menu, resume_row_goes_on_with_the_same_game_and_restarts_the_play_track) {
    game g;
    click_at(g, 260);
    g.frames(5);
    players[mini::saltburst].score = 42;
    g.backend().press_key(key_space);
    g.frame();
    ASSERT_EQ(game_state, screen::pause);
    const auto bubbles = bubble_list.size();
    click_at(g, 260);
    EXPECT_EQ(game_state, screen::play);
    EXPECT_EQ(players[mini::saltburst].score, 42);
    EXPECT_EQ(bubble_list.size(), bubbles);
    EXPECT_EQ(cues_of(g, "data\\sb_play.ogg"), 1);
}

// The channel copied after pausing is the intro; resuming by button 2 keeps that channel and cues
// no play track.
TEST(pause_menu, joystick_button_two_resumes_and_leaves_the_music_alone) {
    game g;
    click_at(g, 260);
    g.backend().press_key(key_space);
    g.frame();
    const channel intro = music_channel;
    g.backend().joy_press(joy_button_pause);
    g.clear_logs();
    g.frame();
    EXPECT_EQ(game_state, screen::play);
    EXPECT_EQ(music_channel.id, intro.id);
    EXPECT_EQ(cues_of(g, "data\\sb_play.ogg"), 0);
}

// In the pause menu row 2 is red and a click on it leaves the mini game and screen as they were; y
// 280 then picks row 1, which returns to the title.
TEST(pause_menu, red_mini_game_row_does_nothing_and_quit_row_leaves_the_game) {
    game g;
    click_at(g, 260);
    g.backend().press_key(key_space);
    g.frame();
    click_at(g, 310);
    EXPECT_EQ(mini_game, mini::saltburst);
    EXPECT_EQ(game_state, screen::pause);
    const auto rows = rows_drawn(g);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].text, "Resume This Game");
    EXPECT_EQ(rows[2].g, 0) << "row 2 is red in the pause menu";
    click_at(g, 280);
    EXPECT_EQ(game_state, screen::title);
    EXPECT_EQ(players[mini::saltburst].goal, 10) << "leaving does not reset the game";
}
