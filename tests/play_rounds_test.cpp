// A game above the single bubble: the spawn rhythm, the freeze, rounds, the effects of a pop or a landing,
// and starting a game. (The best score: play_best_score_test.cpp.)
#include <vector>

#include "play_scene.h"

namespace {

// The frames (counted from 1) in which a wave came, over the given number of frames from now.
std::vector<int> wave_frames(scene &s, int frames) {
    std::vector<int> out;
    for (int i = 1; i <= frames; ++i) {
        s.g.frame();
        // spawn_timer reads 0 right after a frame that brought a wave, and that is how such a
        // frame is found.
        if (spawn_timer == 0) out.push_back(i);
        s.player().marooned = 0;  // landings must not end the game while the rhythm is watched
    }
    return out;
}

}  // namespace

// Saltburst's interval is 160 before any round, 150 after one round and 60 from ten rounds on.
// Dizzyburst stays at 40 and Bladeburst at 100. A timer of 160 is at or above every interval, so
// frame 1 always brings a wave. After one Saltburst round, for example, the timer counts back up
// to 150 and the next wave comes on frame 151.
TEST(play_rounds, waves_come_at_once_then_every_interval_of_the_mini_game) {
    struct {
        mini which;
        int round;              // rounds completed before the first frame
        std::vector<int> want;  // in the first 330 frames
    } cases[] = {
        {mini::saltburst, 0, {1, 161, 321}},
        {mini::saltburst, 1, {1, 151, 301}},
        {mini::saltburst, 10, {1, 61, 121, 181, 241, 301}},
        {mini::saltburst, 14, {1, 61, 121, 181, 241, 301}},
        {mini::dizzyburst, 0, {1, 41, 81, 121, 161, 201, 241, 281, 321}},
        {mini::dizzyburst, 5, {1, 41, 81, 121, 161, 201, 241, 281, 321}},
        {mini::bladeburst, 0, {1, 101, 201, 301}},
        {mini::bladeburst, 5, {1, 101, 201, 301}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mini " << c.which << " after " << c.round << " rounds");
        scene s(c.which);
        // Each frame that starts with a goal of 0 completes one round.
        for (int r = 0; r < c.round; ++r) {
            s.player().goal = 0;
            s.g.frame();
        }
        // As after reset, but with the rounds' intervals: the first play frame brings a wave.
        bubble_list.clear();
        // A goal of 1000 keeps rounds from completing while the rhythm is being watched.
        s.player().goal = 1000;
        spawn_timer = 160;
        EXPECT_EQ(wave_frames(s, 330), c.want);
    }
}

// The interval drops by 10 per round from 150 to 60 and stays at 60 for rounds eleven and twelve.
TEST(play_rounds, interval_of_saltburst_shrinks_by_ten_per_round_down_to_60) {
    scene s(mini::saltburst);
    std::vector<int> got;
    for (int r = 0; r < 12; ++r) {
        s.player().goal = 0;
        s.g.frame();
        got.push_back(spawn_interval);
    }
    EXPECT_EQ(got, (std::vector<int>{150, 140, 130, 120, 110, 100, 90, 80, 70, 60, 60, 60}));
}

// The chest placed before the stopwatch in the list has already fallen a pixel when the stopwatch
// pops. The chest after it is frozen, with y and wobble untouched, while its ring keeps turning 5
// per frame, giving 500 after 100 frames. The spawn timer stepped from 20 to 21 in the popping
// frame. It then holds through the freeze and through the frame in which freeze_timer reaches 0,
// and moves on only one frame later.
TEST(play_rounds, a_stopwatch_freezes_the_field_and_holds_the_spawn_timer) {
    scene s(mini::saltburst);
    s.cursor(300, 200, 0);
    bubble_tag &before = s.bubble(item_chest, 150, 100, 0, 1, 10, 0.5f);
    target_set = 1;
    s.player().frame = item_stopwatch;
    s.bubble(item_stopwatch, 300, 200, 0);
    bubble_tag &after = s.bubble(item_chest, 450, 100, 0, 1, 10, 0.5f);
    spawn_timer = 20;
    s.g.frame();
    EXPECT_EQ(freeze_timer, 100);
    EXPECT_EQ(spawn_timer, 21);
    EXPECT_EQ(before.y, 101.0f) << "updated before the pop";
    EXPECT_EQ(after.y, 100.0f) << "updated after the pop";
    EXPECT_EQ(after.wobble, 10.0f);

    s.g.frames(99);
    EXPECT_EQ(freeze_timer, 1);
    EXPECT_EQ(spawn_timer, 21);
    EXPECT_EQ(after.y, 100.0f);
    EXPECT_EQ(after.wobble, 10.0f);
    EXPECT_EQ(after.ring_rotation, 500) << "the ring keeps turning";

    // On this frame the freeze ends, and the bubble moves again (y 101, wobble 10.5) while the
    // spawn timer still holds at 21.
    s.g.frame();
    EXPECT_EQ(freeze_timer, 0);
    EXPECT_EQ(spawn_timer, 21);
    EXPECT_EQ(after.y, 101.0f);
    EXPECT_EQ(after.wobble, 10.5f);
    s.g.frame();
    EXPECT_EQ(spawn_timer, 22);
}

// A second stopwatch sets the freeze back to 100 instead of adding to it, so 40 becomes 100, not
// 140.
TEST(play_rounds, a_second_stopwatch_sets_the_freeze_back_to_100) {
    scene s(mini::saltburst);
    s.cursor(300, 200, 0);
    freeze_timer = 40;
    s.pop(item_stopwatch);
    EXPECT_EQ(freeze_timer, 100);
}

// A bubble at y 361 lands despite the freeze: it is removed and the rum landing costs 250 points,
// taking the score from 1000 to 750.
TEST(play_rounds, frozen_bubbles_can_still_land) {
    scene s(mini::saltburst);
    s.player().score = 1000;
    freeze_timer = 10;
    s.bubble(item_rum, 450, 361);
    s.g.frame();
    EXPECT_TRUE(bubble_list.empty());
    EXPECT_EQ(s.player().score, 750);
}

// Reset leaves freeze_timer alone, so it counts on from 30 to 29. The first play frame still
// brings a wave, which hangs at its start height of -100.
TEST(play_rounds, a_freeze_left_from_the_last_game_runs_on_and_the_first_wave_still_comes) {
    scene s(mini::saltburst);
    freeze_timer = 30;
    player_tag::reset();
    s.g.frame();
    EXPECT_EQ(bubble_list.size(), 1u);
    EXPECT_EQ(spawn_timer, 0);
    EXPECT_EQ(freeze_timer, 29);
    EXPECT_EQ(bubble_list.front().y, -100.0f) << "the new wave hangs frozen";
}

// Finishing round r pays r × 100 and sets the next goal to r × 10, and the banner names round r +
// 1. With r = 7, for example, that is 700 points, a goal of 70 and "Round: 8". A second frame with
// the new goal completes nothing.
TEST(play_rounds, completing_a_round_pays_and_sets_the_next_goal) {
    struct {
        int round;
        int score, goal;
        const char *text;
    } cases[] = {
        {1, 100, 10, "Excellent! - Round: 2"},
        {2, 200, 20, "Excellent! - Round: 3"},
        {7, 700, 70, "Excellent! - Round: 8"},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.round);
        scene s(mini::saltburst);
        s.player().round = c.round;
        s.player().goal = 0;
        s.g.frame();
        EXPECT_EQ(s.player().score, c.score);
        EXPECT_EQ(s.player().goal, c.goal);
        EXPECT_EQ(s.player().round, c.round + 1);
        EXPECT_EQ(message.text, c.text);
        s.g.frame();
        EXPECT_EQ(s.player().round, c.round + 1) << "completes once";
    }
}

// Both crewmen pop in one frame, taking the goal from 1 past zero, yet the round completes only
// once. The score is two pop points each plus the 100 round bonus, and the chain counts both pops.
TEST(play_rounds, two_pops_past_zero_complete_the_round_once) {
    scene s(mini::saltburst);
    s.cursor(300, 200, 0);
    s.player().goal = 1;
    s.bubble(item_crewman, 300, 200);
    s.bubble(item_crewman, 300, 200);
    s.g.frame();
    EXPECT_TRUE(bubble_list.empty());
    EXPECT_EQ(s.player().round, 2);
    EXPECT_EQ(s.player().goal, 10);
    EXPECT_EQ(s.player().score, 2 + 2 + 100);
    EXPECT_EQ(chain_count, 2);
}

// A pop leaves one ring, one sprite of the popped kind and 10 sparks, and a keg adds one
// explosion. A landing leaves a ring and 20 sparks but no item. The scale base is 0.4 in
// Bladeburst and 0.6 elsewhere.
TEST(play_rounds, a_pop_and_a_landing_leave_their_effect_sprites) {
    struct {
        mini which;
        bool pop;
        int kind;
        int rings, items, sparks, explosions;
        float sc;
    } cases[] = {
        {mini::saltburst, true, item_crewman, 1, 1, 10, 0, 0.6f},
        {mini::dizzyburst, true, item_keg, 1, 1, 10, 1, 0.6f},
        {mini::bladeburst, true, item_stopwatch, 1, 1, 10, 0, 0.4f},
        {mini::saltburst, false, item_crewman, 1, 0, 20, 0, 0.6f},
        {mini::bladeburst, false, item_keg, 1, 0, 20, 0, 0.4f},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "mini " << c.which << (c.pop ? " pop" : " landing"));
        scene s(c.which);
        s.cursor(300, 361, 0);
        // In Bladeburst the pop case has the sword mid-thrust, while the landing case has it at
        // rest.
        if (c.which == mini::bladeburst) s.player().jab = c.pop ? -10.0f : 0.0f;
        // For a landing the cursor is moved to (100, 120), away from the bubble, so it falls
        // through y 361 instead of being popped.
        if (!c.pop) s.cursor(100, 120);
        s.bubble(c.kind, 300, 361, 0, 1, 30);
        s.g.frame();
        ASSERT_TRUE(bubble_list.empty());
        int rings = 0, items = 0, sparks = 0, explosions = 0;
        for (const specialfx_tag &fx : fx_list) {
            if (fx.frame == frame_shine) {
                ++sparks;
                EXPECT_GE(fx.speed, 2.0f);
                EXPECT_LT(fx.speed, 10.0f);
                EXPECT_FLOAT_EQ(fx.scale, c.sc - 0.04f);
                EXPECT_FLOAT_EQ(fx.alpha, 0.8f);
                continue;
            }
            // Everything else starts at the anchor, the wobble left out; characters and treasures have
            // already taken their first step toward the middle of the field.
            const bool homes = fx.frame >= item_captain && fx.frame <= item_parrot;
            EXPECT_EQ(fx.x, homes ? 292.0f : 300.0f);
            EXPECT_EQ(fx.y, homes ? 353.0f : 361.0f);
            EXPECT_EQ(fx.speed, 0.0f);
            if (fx.frame == frame_ring) {
                ++rings;
                EXPECT_FLOAT_EQ(fx.scale, c.sc + 0.05f);
                EXPECT_FLOAT_EQ(fx.alpha, 0.98f);
            } else if (fx.frame == frame_blast) {
                ++explosions;
            } else {
                ++items;
                EXPECT_EQ(fx.frame, c.kind);
                EXPECT_FLOAT_EQ(fx.scale, c.sc - 0.02f);
            }
        }
        EXPECT_EQ(rings, c.rings);
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(sparks, c.sparks);
        EXPECT_EQ(explosions, c.explosions);
    }
}

// Reset restores the shared spawn interval and timer to 160, clears target_set and the chain,
// hides the message but keeps its text, and empties bubbles and effects. freeze_timer is left as
// it was.
TEST(play_rounds, reset_starts_a_game_of_the_current_mini_game_only) {
    scene s(mini::bladeburst);
    s.bubble(item_crewman, 300, 100);
    specialfx_tag::Create(1, 2, 3, 4, 5, 6, 7, 8, 9, frame_ring);
    // The player is first set to its defaults, so each checked value shows what reset itself does.
    // Best score, x, jab and jab_popped survive reset, and the other mini game's player is not
    // touched.
    s.player() = player_tag{};
    s.player().best_score = 77;
    s.player().x = 12;
    s.player().jab = -6;
    s.player().jab_popped = 1;
    players[mini::saltburst].score = 55;
    players[mini::saltburst].round = 4;
    chain_kind = item_crewman;
    chain_count = 2;
    message.new_msg("hello", cue::silent);
    freeze_timer = 12;
    player_tag::reset();
    EXPECT_EQ(spawn_interval, 160);
    EXPECT_EQ(spawn_timer, 160);
    EXPECT_EQ(target_set, 0);
    EXPECT_EQ(chain_kind, no_chain);
    EXPECT_EQ(chain_count, 0);
    EXPECT_EQ(freeze_timer, 12);
    EXPECT_EQ(message.enable, 0);
    EXPECT_EQ(message.text, "hello");
    EXPECT_TRUE(bubble_list.empty());
    EXPECT_TRUE(fx_list.empty());
    const player_tag &p = s.player();
    EXPECT_EQ(p.goal, 10);
    EXPECT_EQ(p.score, 0);
    EXPECT_EQ(p.round, 1);
    EXPECT_EQ(p.marooned, 0);
    EXPECT_EQ(p.best_announced, 0);
    EXPECT_EQ(p.best_score, 77);
    EXPECT_EQ(p.x, 12.0f);
    EXPECT_EQ(p.jab, -6.0f);
    EXPECT_EQ(p.jab_popped, 1);
    EXPECT_EQ(players[mini::saltburst].score, 55);
    EXPECT_EQ(players[mini::saltburst].round, 4);
}
