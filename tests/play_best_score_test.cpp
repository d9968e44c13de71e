// When the best score of a mini game is raised and announced: every play frame, with one "New Best
// Score!" a game; in the frame that ends a game; when a paused game is left. The file that keeps the bests
// is play_best_score_file_test.cpp's.
#include <fstream>

#include "play_scene.h"

namespace {

// The best of "Saltburst!" as the best-score file in the working directory holds it.
std::int32_t best_in_file() {
    std::ifstream in("data/hiscore.dat", std::ios::binary);
    unsigned char b[4] = {};
    in.read(reinterpret_cast<char *>(b), sizeof b);
    return static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned>(b[3]) << 24);
}

// Clicks at the pointer position y in the current menu and runs one frame.
void click_at(game &g, int y) {
    g.backend().move(320, y);
    g.backend().click(mouse_left);
    g.frame();
}

}  // namespace

TEST(play_best_score, best_score_follows_the_score_with_one_message_per_game) {
    scene s(mini::saltburst);
    s.cursor(300, 200, 0);
    s.player().best_score = 0;
    s.pop(item_crewman);
    EXPECT_EQ(s.player().best_score, 2);
    EXPECT_EQ(s.player().best_announced, 1);
    EXPECT_EQ(message.text, "New Best Score!");

    message.text = "unchanged";
    s.pop(item_crewwoman);
    EXPECT_EQ(s.player().best_score, 4);
    EXPECT_EQ(message.text, "unchanged") << "once per game";

    // A new game shows it again once its score passes the best that stood when it began.
    player_tag::reset();
    spawn_timer = -1000000;
    s.player().goal = 1000;
    s.pop(item_crewman);
    s.pop(item_crewwoman);
    EXPECT_EQ(s.player().best_score, 4);
    EXPECT_EQ(s.player().best_announced, 0);
    s.pop(item_chest);
    EXPECT_EQ(s.player().best_score, 6);
    EXPECT_EQ(s.player().best_announced, 1);
    EXPECT_EQ(message.text, "New Best Score!");
}

TEST(play_best_score, the_round_message_wins_over_the_best_score_message) {
    scene s(mini::saltburst);
    s.cursor(300, 200, 0);
    s.player().best_score = 0;
    s.player().goal = 1;
    s.pop(item_crewman);
    EXPECT_EQ(s.player().best_score, 2) << "the round bonus reaches the best only in the next frame";
    EXPECT_EQ(message.text, "Excellent! - Round: 2");
    s.g.frame();
    EXPECT_EQ(s.player().best_score, 102);
}

TEST(play_best_score, the_round_bonus_of_the_frame_that_ends_the_game_reaches_the_best) {
    struct {
        int marooned;
        screen state;
        int best;
    } cases[] = {
        {2, screen::game_over, 1250},  // the game ends in this frame: no later frame would raise the best
        {0, screen::play, 1000},       // play goes on: the next frame raises it as usual
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.marooned);
        scene s(mini::saltburst);
        s.player().score = 1000;
        s.player().best_score = 1000;
        s.player().best_announced = 1;
        s.player().round = 5;
        s.player().goal = 0;
        s.player().marooned = c.marooned;
        s.bubble(item_captain, 450, 361);
        s.g.frame();
        EXPECT_EQ(game_state, c.state);
        EXPECT_EQ(s.player().score, 1250);
        EXPECT_EQ(s.player().best_score, c.best);
        EXPECT_EQ(message.text, "Excellent! - Round: 6") << "no best-score message";
        if (c.state == screen::game_over) {
            EXPECT_EQ(best_in_file(), c.best) << "and written at once";
        }
    }
}

TEST(play_best_score, a_new_best_in_the_frame_that_ends_the_game_is_announced_as_usual) {
    scene s(mini::saltburst);
    s.player().score = 1000;
    s.player().best_score = 700;
    s.player().marooned = 2;
    s.bubble(item_captain, 450, 361);
    s.g.frame();
    EXPECT_EQ(game_state, screen::game_over);
    EXPECT_EQ(s.player().score, 750);
    EXPECT_EQ(s.player().best_score, 750);
    EXPECT_EQ(s.player().best_announced, 1);
    EXPECT_EQ(message.text, "New Best Score!");
}

TEST(play_best_score, a_game_left_from_the_pause_menu_keeps_points_of_the_last_play_frame_as_the_best) {
    game g;
    click_at(g, 260);  // "Start New Game"
    g.backend().press_key(key_space);
    g.frame();
    players[mini::saltburst].score = 700;
    players[mini::saltburst].best_score = 500;
    click_at(g, 280);  // "Quit This Game"
    EXPECT_EQ(players[mini::saltburst].best_score, 700);
    EXPECT_EQ(best_in_file(), 700) << "and written at once";
}
