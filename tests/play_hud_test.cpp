// The heads-up display: where its texts and icons are drawn on each screen, for short and long numbers.
#include "harness.h"

namespace {

// Collects every text draw whose string begins with the prefix; rfind at position 0 tests only the
// start, and draw order is kept. The tests read element 0 as the shadow and element 1 as the main
// text, so a change in drawing order breaks them.
std::vector<platform::draw_record> texts_starting(game &g, const std::string &prefix) {
    std::vector<platform::draw_record> found;
    for (const auto &d : g.draws())
        if (d.op == platform::draw_op::text && d.text.rfind(prefix, 0) == 0) found.push_back(d);
    return found;
}

// Collects the sprite-sheet image draws at exactly this y. Exact float comparison is enough
// because each HUD row has its own fixed y: 444 for chain icons, 448 for their shadows and 365 for
// the marooned row.
std::vector<platform::draw_record> sprite_draws_at_y(game &g, float y) {
    std::vector<platform::draw_record> found;
    for (const auto &d : g.draws())
        if (d.op == platform::draw_op::image && d.image == sprites.id && d.y == y) found.push_back(d);
    return found;
}

}  // namespace

// Zero, one digit, nine digits and a negative number must all keep the same layout. Score is
// left-aligned at 0, Best is centred on 318 and Round is right-aligned at 632. Each text is drawn
// twice, and the first draw is a shadow 4 px to the right.
TEST(play_hud, top_line_keeps_its_alignment_for_any_length_of_number) {
    for (int value : {0, 7, 123456789, -45}) {
        SCOPED_TRACE(value);
        game g;
        players[mini::saltburst].score = value;
        players[mini::saltburst].best_score = value;
        players[mini::saltburst].round = value;
        g.clear_logs();
        g.frame();
        const auto score = texts_starting(g, "Score: ");
        const auto best = texts_starting(g, "Best: ");
        const auto round = texts_starting(g, "Round: ");
        ASSERT_EQ(score.size(), 2u);
        ASSERT_EQ(best.size(), 2u);
        ASSERT_EQ(round.size(), 2u);
        EXPECT_EQ(score[1].text, "Score: " + std::to_string(value));
        EXPECT_EQ(score[0].x, 4);
        EXPECT_EQ(score[1].x, 0);
        // The shadow reuses the main text's width, so both copies move together. With a width of
        // 100, for example, the main text sits at 268 and the shadow at 272.
        const int bw = text_width(best[1].text);
        EXPECT_EQ(best[0].x, 322 - bw / 2);
        EXPECT_EQ(best[1].x, 318 - bw / 2);
        const int rw = text_width(round[1].text);
        EXPECT_EQ(round[0].x, 636 - rw);
        EXPECT_EQ(round[1].x, 632 - rw);
        EXPECT_EQ(round[1].y, 0);
        EXPECT_EQ(round[0].r, 80);
    }
}

// The goal text, chain icons and marooned row appear in play and on the game-over screen, and none
// of them appear on pause or title. With a two-link crewman chain there are two icons at 444, and
// one marooned parrot gives one sprite at 365.
TEST(play_hud, goal_chain_and_marooned_only_outside_the_menus) {
    struct {
        screen state;
        bool lower_parts;
    } cases[] = {
        {screen::play, true}, {screen::pause, false}, {screen::title, false}, {screen::game_over, true}};
    for (auto [state, lower] : cases) {
        SCOPED_TRACE(state);
        game g;
        g.start_play(mini::saltburst);
        game_state = state;
        over_delay = 200;
        chain_kind = item_crewman;
        chain_count = 2;
        players[mini::saltburst].marooned = 1;
        lost_kinds = {item_parrot, 0, 0};
        g.clear_logs();
        draw_hud();
        EXPECT_EQ(texts_starting(g, "Goal x").size(), lower ? 2u : 0u);
        EXPECT_EQ(sprite_draws_at_y(g, 444).size(), lower ? 2u : 0u);
        EXPECT_EQ(sprite_draws_at_y(g, 365).size(), lower ? 1u : 0u);
    }
}

// The goal is right-aligned by its own width: the main text starts at 632 - w on y 450, and the
// shadow is 4 px right and lower. With w = 80, for example, they start at 552 and 556.
TEST(play_hud, goal_is_right_aligned_at_632) {
    for (int goal : {10, 1234567}) {
        game g;
        g.start_play(mini::saltburst);
        players[mini::saltburst].goal = goal;
        g.clear_logs();
        draw_hud();
        const auto drawn = texts_starting(g, "Goal x");
        ASSERT_EQ(drawn.size(), 2u);
        const int w = text_width(drawn[1].text);
        EXPECT_EQ(drawn[0].x, 636 - w);
        EXPECT_EQ(drawn[0].y, 454);
        EXPECT_EQ(drawn[1].x, 632 - w);
        EXPECT_EQ(drawn[1].y, 450);
    }
}

// There is one icon per link, and none when the kind is no_chain even with a count of 3. Icon i
// sits at 20 + 40i at scale 0.4. Its shadow is 4 px right and lower with red 20, so a four-captain
// chain gives icons at 20, 60, 100 and 140.
TEST(play_hud, chain_icons_step_forty_pixels_with_shadows) {
    struct {
        int kind, count;
        int icons;
    } cases[] = {{no_chain, 3, 0}, {item_chest, 0, 0}, {item_chest, 1, 1}, {item_captain, 4, 4}};
    for (auto [kind, count, icons] : cases) {
        SCOPED_TRACE(testing::Message() << kind << "x" << count);
        game g;
        g.start_play(mini::saltburst);
        chain_kind = kind;
        chain_count = count;
        g.clear_logs();
        draw_hud();
        const auto shadows = sprite_draws_at_y(g, 448);
        const auto shown = sprite_draws_at_y(g, 444);
        ASSERT_EQ(shown.size(), static_cast<std::size_t>(icons));
        ASSERT_EQ(shadows.size(), static_cast<std::size_t>(icons));
        for (int i = 0; i < icons; ++i) {
            EXPECT_EQ(shown[i].x, 20 + 40 * i);
            EXPECT_EQ(shadows[i].x, 24 + 40 * i);
            EXPECT_EQ(shown[i].frame, kind);
            EXPECT_FLOAT_EQ(shown[i].sx, 0.4f);
            EXPECT_EQ(shadows[i].r, 20);
        }
    }
}

// Characters are 100 px apart and the row's start moves 64 px left per character: 340, then 276,
// then 212. Frames come from lost_kinds in order at scale 0.6.
TEST(play_hud, marooned_row_starts_further_left_for_each_character) {
    struct {
        int marooned;
        std::vector<float> xs;
    } cases[] = {{1, {340}}, {2, {276, 376}}, {3, {212, 312, 412}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.marooned);
        game g;
        g.start_play(mini::saltburst);
        game_state = screen::game_over;
        over_delay = 10;
        players[mini::saltburst].marooned = c.marooned;
        lost_kinds = {item_captain, item_parrot, item_crewwoman};
        g.clear_logs();
        draw_hud();
        const auto drawn = sprite_draws_at_y(g, 365);
        ASSERT_EQ(drawn.size(), c.xs.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].x, c.xs[i]);
            EXPECT_EQ(drawn[i].frame, lost_kinds[i]);
            EXPECT_FLOAT_EQ(drawn[i].sx, 0.6f);
        }
    }
}

// The score shown follows mini_game even though no game has been started, and it appears as shadow
// plus main text.
TEST(play_hud, top_line_follows_the_selected_mini_game) {
    game g;
    players[mini::bladeburst].score = 31337;
    mini_game = mini::bladeburst;
    g.clear_logs();
    g.frame();
    ASSERT_EQ(texts_starting(g, "Score: 31337").size(), 2u);
}
