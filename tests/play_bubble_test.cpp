// Bubbles: waves, falling and wobbling, the pop test of each mini game, popping, landing, marooning and
// penalties, and how a bubble is drawn.
#include "play_scene.h"

TEST(play_bubble, waves_draw_their_values_within_the_rules) {
    for (mini which : {mini::saltburst, mini::dizzyburst}) {
        SCOPED_TRACE(which);
        scene s(which);
        // Flags for each value seen. Over 400 waves, every kind from captain to stopwatch, both
        // spin states and both wobble directions must turn up at least once.
        bool kinds[strip_frames] = {}, spins[2] = {}, left = false, right = false;
        for (int i = 0; i < 400; ++i) {
            // Cleared each time so that front() is the bubble this Create has just made.
            bubble_list.clear();
            bubble_tag::Create();
            ASSERT_EQ(bubble_list.size(), 1u);
            const bubble_tag &b = bubble_list.front();
            ASSERT_GE(b.frame, item_captain);
            ASSERT_LE(b.frame, item_stopwatch);
            ASSERT_TRUE(b.spinning == 0 || b.spinning == 1);
            ASSERT_GE(b.x, 120.0f);
            ASSERT_LT(b.x, 504.0f);
            ASSERT_GE(b.rotation, 0.0f);
            ASSERT_LT(b.rotation, 360.0f);
            ASSERT_EQ(b.y, -100.0f);
            ASSERT_EQ(b.wobble, 0.0f);
            ASSERT_EQ(b.ring_rotation, 0);
            ASSERT_TRUE(b.wobble_step == 0.5f || b.wobble_step == -0.5f);
            kinds[b.frame] = true;
            spins[b.spinning] = true;
            (b.wobble_step < 0 ? left : right) = true;
        }
        for (int k = item_captain; k <= item_stopwatch; ++k)
            EXPECT_TRUE(kinds[k]) << "kind " << k << " never came";
        EXPECT_TRUE(spins[0] && spins[1]);
        EXPECT_TRUE(left && right);
    }
}

TEST(play_bubble, bladeburst_waves_are_rows_of_five_eighty_pixels_apart) {
    scene s(mini::bladeburst);
    for (int i = 0; i < 200; ++i) {
        bubble_list.clear();
        bubble_tag::Create();
        ASSERT_EQ(bubble_list.size(), 5u);
        const float start = bubble_list.front().x;
        ASSERT_EQ(start, static_cast<float>(trunc_int(start))) << "the row starts at a whole pixel";
        ASSERT_GE(start, 120.0f);
        ASSERT_LE(start, 199.0f);
        // With start at most 199, the fifth bubble sits at most 199 + 4·80 = 519.
        float want = start;
        for (const bubble_tag &b : bubble_list) {
            EXPECT_EQ(b.x, want);
            EXPECT_EQ(b.y, -100.0f);
            want += 80.0f;
        }
    }
}

TEST(play_bubble, a_bubble_falls_461_frames_or_231_in_dizzyburst_then_lands) {
    struct {
        mini which;
        int frames;
        float bottom;
    } cases[] = {{mini::saltburst, 461, 361}, {mini::dizzyburst, 231, 362}, {mini::bladeburst, 461, 361}};
    for (auto c : cases) {
        SCOPED_TRACE(c.which);
        scene s(c.which);
        const bubble_tag *b = &s.bubble(item_chest, 300, -100, 0, 1);
        s.g.frames(c.frames - 1);
        ASSERT_TRUE(s.alive(b));
        EXPECT_LE(b->y, 360.0f);
        s.g.frame();
        ASSERT_TRUE(s.alive(b));
        EXPECT_EQ(b->y, c.bottom);
        // The frame after reaching the bottom is the one that lands and removes the bubble.
        s.g.frame();
        EXPECT_FALSE(s.alive(b));
    }
}

TEST(play_bubble, lands_only_once_above_360_and_a_pop_wins_over_the_landing) {
    struct {
        float y;
        bool on_cursor;
        bool gone, penalised;
    } cases[] = {
        {360, false, false, false},
        {361, false, true, true},
        {361, true, true, false},
    };
    // The landing test looks at y as the frame begins. A bubble at 360 only moves to 361 and
    // stays, while one at 361 lands unless the cursor, at y 370 and within 24 pixels of it, pops
    // it first for +2 instead of the -500 chest penalty.
    for (auto c : cases) {
        SCOPED_TRACE(c.y);
        scene s(mini::saltburst);
        s.cursor(300, 370, 0);
        s.player().score = 1000;
        const bubble_tag *b = &s.bubble(item_chest, c.on_cursor ? 300 : 450, c.y);
        s.g.frame();
        EXPECT_EQ(s.alive(b), !c.gone);
        if (!c.gone) {
            EXPECT_EQ(b->y, c.y + 1);
        }
        EXPECT_EQ(s.player().score, c.penalised ? 500 : c.gone ? 1002 : 1000);
        EXPECT_EQ(message.enable, c.penalised ? 1 : 0);
    }
}

TEST(play_bubble, pop_box_and_angle_window_of_saltburst) {
    // Bubble anchored at (300, 200); the cursor is placed relative to it.
    struct {
        const char *what;
        int px, py;
        float player_rotation, bubble_rotation, wobble;
        int cursor_kind;
        bool pops;
    } cases[] = {
        {"on the anchor", 300, 200, 50, 50, 0, item_crewman, true},
        {"25 right", 325, 200, 50, 50, 0, item_crewman, false},
        {"24 right", 324, 200, 50, 50, 0, item_crewman, true},
        {"25 left", 275, 200, 50, 50, 0, item_crewman, false},
        {"24 left", 276, 200, 50, 50, 0, item_crewman, true},
        {"25 below", 300, 225, 50, 50, 0, item_crewman, false},
        {"24 below", 300, 224, 50, 50, 0, item_crewman, true},
        {"25 above", 300, 175, 50, 50, 0, item_crewman, false},
        {"24 above", 300, 176, 50, 50, 0, item_crewman, true},
        {"wobble left out: anchor", 300, 200, 50, 50, 40, item_crewman, true},
        {"wobble left out: drawn centre", 340, 200, 50, 50, 40, item_crewman, false},
        {"358 vs 344", 300, 200, 344, 358, 0, item_crewman, true},
        {"358 vs 343.9 truncated", 300, 200, 343.9f, 358, 0, item_crewman, false},
        {"358 vs 359", 300, 200, 359, 358, 0, item_crewman, true},
        {"3.5 vs 0", 300, 200, 0, 3.5f, 0, item_crewman, true},
        {"3.5 vs 18", 300, 200, 18, 3.5f, 0, item_crewman, true},
        {"3.5 vs 19", 300, 200, 19, 3.5f, 0, item_crewman, false},
        {"3.5 vs 359: no wrap", 300, 200, 359, 3.5f, 0, item_crewman, false},
        {"358 vs 1: no wrap", 300, 200, 1, 358, 0, item_crewman, false},
        {"another kind", 300, 200, 50, 50, 0, item_crewwoman, false},
    };
    // Across these cases the box is anchored at the unwobbled position and reaches 24 pixels each
    // way. A player angle 14 below the bubble's pops, and 343.9 does not because it is truncated.
    // 14.5 above pops and 15.5 above does not. Angles compare as plain numbers, so 359 and 3.5
    // never meet across 0.
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        scene s(mini::saltburst);
        s.cursor(c.px, c.py, c.player_rotation);
        const bubble_tag *b = &s.bubble(item_crewman, 300, 200, c.bubble_rotation, 1, c.wobble);
        target_set = 1;  // the target was picked earlier: the cursor shows cursor_kind
        // Only a cursor showing the bubble's own kind may pop it.
        s.player().frame = c.cursor_kind;
        s.g.frame();
        EXPECT_EQ(!s.alive(b), c.pops);
    }
}

TEST(play_bubble, dizzyburst_cursor_takes_the_target_angle_one_frame_late) {
    scene s(mini::dizzyburst);
    s.cursor(300, 200, 0);
    // Angle 0 is far outside the window around 100.5, so only the adopted angle can make the
    // second frame pop.
    const bubble_tag *b = &s.bubble(item_rum, 300, 200, 100.5f);
    s.g.frame();
    ASSERT_TRUE(s.alive(b)) << "judged against the angle from before the selection";
    EXPECT_EQ(s.player().rotation, 100.5f);
    EXPECT_EQ(s.player().frame, item_rum);
    s.cursor(300, 202);  // the bubble fell 2 pixels
    s.g.frame();
    EXPECT_FALSE(s.alive(b));
}

TEST(play_bubble, pop_box_of_bladeburst_is_shifted_by_the_wobble) {
    // Bubble anchored at (300, 200) with wobble +40: the box is x strictly within (180, 340).
    struct {
        const char *what;
        int px, py;
        // jab -10 is a strike under way and 0 is at rest. jab_popped records that the current jab
        // has already popped a bubble.
        float jab;
        int jab_popped, spinning;
        bool pops;
    } cases[] = {
        {"inside", 260, 200, -10, 0, 1, true},
        {"x - 120", 180, 200, -10, 0, 1, false},
        {"x - 119", 181, 200, -10, 0, 1, true},
        {"x + 40", 340, 200, -10, 0, 1, false},
        {"x + 39", 339, 200, -10, 0, 1, true},
        {"y + 80", 260, 280, -10, 0, 1, false},
        {"y + 79", 260, 279, -10, 0, 1, true},
        {"y - 80", 260, 120, -10, 0, 1, false},
        {"y - 79", 260, 121, -10, 0, 1, true},
        {"at rest", 260, 200, 0, 0, 1, false},
        {"this jab already hit", 260, 200, -10, 1, 1, false},
        {"not spinning", 260, 200, -10, 0, 0, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        scene s(mini::bladeburst);
        s.cursor(c.px, c.py);
        s.player().jab = c.jab;
        s.player().jab_popped = c.jab_popped;
        const bubble_tag *b = &s.bubble(item_crewman, 300, 200, 0, c.spinning, 40);
        s.g.frame();
        EXPECT_EQ(!s.alive(b), c.pops);
        // jab_popped becomes 1 on a pop and an earlier 1 is kept, so one jab pops at most once.
        EXPECT_EQ(s.player().jab_popped, c.pops || c.jab_popped ? 1 : 0);
    }
}

TEST(play_bubble, one_jab_pops_only_the_oldest_spinning_bubble_in_reach) {
    scene s(mini::bladeburst);
    s.cursor(300, 200);
    s.player().jab = -10;
    // Created in this order: the still bubble sits right on the cursor but is passed over, and of
    // the two spinning ones in reach only the older goes.
    const bubble_tag *still = &s.bubble(item_captain, 300, 200, 0, 0);
    const bubble_tag *older = &s.bubble(item_crewman, 310, 200, 0, 1);
    const bubble_tag *newer = &s.bubble(item_crewwoman, 290, 200, 0, 1);
    s.g.frame();
    EXPECT_TRUE(s.alive(still));
    EXPECT_FALSE(s.alive(older));
    EXPECT_TRUE(s.alive(newer));
    // jab_popped, set by the pop, keeps the newer bubble alive although it stays in reach.
    s.g.frames(3);
    EXPECT_TRUE(s.alive(newer)) << "the rest of the jab pops nothing";
}

TEST(play_bubble, spinning_bladeburst_items_turn_a_degree_a_frame_and_keep_turning_in_a_freeze) {
    struct {
        mini which;
        int spinning;
        bool frozen;
        float want;
    } cases[] = {{mini::bladeburst, 1, false, 13},
                 {mini::bladeburst, 1, true, 13},
                 {mini::bladeburst, 0, false, 10},
                 {mini::saltburst, 1, false, 10},
                 {mini::dizzyburst, 1, false, 10}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mini " << c.which << " spinning " << c.spinning << " frozen " << c.frozen);
        scene s(c.which);
        bubble_tag &b = s.bubble(item_chest, 450, 0, 10, c.spinning);
        if (c.frozen) freeze_timer = 50;
        s.g.frames(3);
        EXPECT_EQ(b.rotation, c.want);
        // The ring turns 5 degrees a frame in every mini game, frozen or not: 3 frames give 15.
        EXPECT_EQ(b.ring_rotation, 15);
        // A freeze stops the fall but not the turning. Unfrozen, Dizzyburst falls 2 a frame and
        // the others 1.
        EXPECT_EQ(b.y, c.frozen ? 0.0f : (c.which == mini::dizzyburst ? 6.0f : 3.0f));
    }
}

TEST(play_bubble, wobble_swings_between_plus_and_minus_40_5) {
    scene s(mini::saltburst);
    bubble_tag &b = s.bubble(item_chest, 300, -100, 0, 1, 0, 0.5f);
    float low = 0, high = 0;
    int turns = 0;
    float last_step = b.wobble_step;
    // Half a degree a frame reaches 40.5 after 81 frames, then turns every 162: 81 + 162 + 162 =
    // 405 lies within 420 frames and the next turn at 567 does not, so there are exactly three
    // turns.
    for (int i = 0; i < 420; ++i) {
        s.g.frame();
        low = std::min(low, b.wobble);
        high = std::max(high, b.wobble);
        if (b.wobble_step != last_step) ++turns;
        last_step = b.wobble_step;
    }
    EXPECT_EQ(high, 40.5f);
    EXPECT_EQ(low, -40.5f);
    EXPECT_EQ(turns, 3);  // at +40.5 after 81 frames, then every 162
}

TEST(play_bubble, a_landing_character_is_marooned) {
    for (int kind : {item_captain, item_crewman, item_crewwoman, item_parrot}) {
        SCOPED_TRACE(kind);
        scene s(mini::saltburst);
        s.player().score = 1000;
        s.bubble(kind, 450, 361);
        s.g.frame();
        EXPECT_EQ(s.player().marooned, 1);
        EXPECT_EQ(lost_kinds[0], kind);
        EXPECT_EQ(s.player().score, 750);
        EXPECT_EQ(message.text, "Marooned! -250 pts");
        EXPECT_EQ(game_state, screen::play);
        // A landing clears the target, so the next bubble updated becomes the target, as the
        // target test below shows.
        EXPECT_EQ(target_set, 0);
    }
}

TEST(play_bubble, a_lost_treasure_keg_or_stopwatch_costs_a_penalty) {
    struct {
        int kind;
        const char *text;
        int score;
    } cases[] = {
        {item_chest, "Booty Penalty -500 pts", 500},
        {item_rum, "Rum Penalty -250 pts", 750},
        {item_keg, "Keg Penalty -100 pts", 900},
        {item_stopwatch, "Time Penalty -100 pts", 900},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.kind);
        scene s(mini::saltburst);
        s.player().score = 1000;
        s.bubble(c.kind, 450, 361);
        s.g.frame();
        EXPECT_TRUE(bubble_list.empty());
        EXPECT_EQ(s.player().score, c.score);
        EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(s.player().marooned, 0);
        EXPECT_EQ(freeze_timer, 0) << "a lost stopwatch freezes nothing";
        // A lost keg sets no blast either; the penalty is the only effect.
        EXPECT_EQ(keg_blast, 0);
    }
}

TEST(play_bubble, bladeburst_still_bubbles_land_safely) {
    // round 3: a safe character is worth 6
    struct {
        int kind, spinning;
        int score, marooned;
        bool message;
    } cases[] = {
        {item_captain, 0, 1006, 0, false},   {item_parrot, 0, 1006, 0, false},
        {item_chest, 0, 1000, 0, false},     {item_keg, 0, 1000, 0, false},
        {item_stopwatch, 0, 1000, 0, false}, {item_crewman, 1, 750, 1, true},
        {item_rum, 1, 750, 0, true},
    };
    // Only spinning bubbles count as lost in Bladeburst. A still character adds its value, a still
    // item adds nothing, and neither shows a message.
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " spinning " << c.spinning);
        scene s(mini::bladeburst);
        s.player().score = 1000;
        s.player().round = 3;
        s.bubble(c.kind, 450, 361, 0, c.spinning);
        s.g.frame();
        EXPECT_TRUE(bubble_list.empty());
        EXPECT_EQ(s.player().score, c.score);
        EXPECT_EQ(s.player().marooned, c.marooned);
        EXPECT_EQ(message.enable, c.message ? 1 : 0);
    }
}

TEST(play_bubble, the_third_marooned_character_ends_the_game) {
    scene s(mini::saltburst);
    s.player().score = 1000;
    s.player().marooned = 2;
    // lost_kinds keeps the marooned kinds in order, so the parrot takes the third slot.
    lost_kinds = {item_captain, item_crewman, 0};
    s.bubble(item_parrot, 450, 361);
    s.g.frame();
    EXPECT_EQ(game_state, screen::game_over);
    EXPECT_EQ(over_delay, 200);
    EXPECT_EQ(s.player().marooned, 3);
    EXPECT_EQ(lost_kinds, (std::array<std::int32_t, 3>{item_captain, item_crewman, item_parrot}));
    EXPECT_EQ(s.player().score, 750);
}

TEST(play_bubble, two_characters_landing_at_the_last_chance_both_count) {
    scene s(mini::saltburst);
    s.player().score = 1000;
    s.player().marooned = 2;
    s.bubble(item_captain, 450, 361);
    s.bubble(item_crewwoman, 200, 361);
    const bubble_tag *after = &s.bubble(item_chest, 300, 100);
    s.g.frame();
    EXPECT_EQ(game_state, screen::game_over);
    // marooned ends at 3 and the third slot holds the later crewwoman, yet both landings cost 250:
    // 1000 - 2·250 = 500.
    EXPECT_EQ(s.player().marooned, 3);
    EXPECT_EQ(lost_kinds[2], item_crewwoman);
    EXPECT_EQ(s.player().score, 500);
    EXPECT_EQ(message.text, "Marooned! -250 pts");
    ASSERT_TRUE(s.alive(after));
    EXPECT_EQ(after->y, 101.0f) << "the rest of the frame's bubbles are still updated";
}

TEST(play_bubble, score_is_held_at_zero_at_the_end_of_the_frame) {
    scene s(mini::saltburst);
    s.bubble(item_chest, 450, 361);
    s.bubble(item_captain, 200, 361);
    // 0 - 500 - 250 = -750, brought back to 0 only after both landings of the frame.
    s.g.frame();
    EXPECT_EQ(s.player().score, 0);
    EXPECT_EQ(s.player().marooned, 1);
}

TEST(play_bubble, target_is_the_first_bubble_updated_after_a_pop_or_landing) {
    // Crewman A (the target), chest B, crewman C with the cursor on C: C pops, and with no bubble after
    // it the next target is the oldest, A.
    {
        scene s(mini::saltburst);
        // The cursor angle 20 matches the bubbles' 20, so C pops.
        s.cursor(300, 200, 20);
        const bubble_tag *a = &s.bubble(item_crewman, 150, 100, 20);
        s.bubble(item_chest, 450, 100, 20);
        const bubble_tag *c = &s.bubble(item_crewman, 300, 200, 20);
        s.g.frame();
        EXPECT_FALSE(s.alive(c));
        EXPECT_EQ(target_set, 0);
        EXPECT_TRUE(s.alive(a));
        s.player().frame = frame_ring;  // no item
        // No bubble followed C in the popping frame, so in this frame the first bubble, A, becomes
        // the target and the cursor takes its kind.
        s.g.frame();
        EXPECT_EQ(target_set, 1);
        EXPECT_EQ(s.player().frame, item_crewman);
    }
    {
        // A landing picks the bubble that follows it within the same frame.
        scene t(mini::saltburst);
        t.bubble(item_parrot, 450, 361);
        t.bubble(item_stopwatch, 200, 100);
        // Set beforehand, so it is the landing's clearing that lets the stopwatch, updated next in
        // the same frame, be picked.
        target_set = 1;
        t.g.frame();
        EXPECT_EQ(target_set, 1);
        EXPECT_EQ(t.player().frame, item_stopwatch);
    }
}

TEST(play_bubble, bubble_is_drawn_as_item_ring_and_shine_at_its_wobbled_place) {
    struct {
        mini which;
        float sc;
    } cases[] = {{mini::saltburst, 0.6f}, {mini::bladeburst, 0.4f}};
    for (auto c : cases) {
        SCOPED_TRACE(c.which);
        scene s(c.which);
        s.bubble(item_rum, 300, 100, 30, 0, 12);
        target_set = 1;  // the cursor shows another kind, so it is not mistaken for the item
        s.player().frame = item_parrot;
        s.g.frame();
        auto item = s.draws_of(sprites, item_rum);
        auto ring = s.draws_of(sprites, frame_ring);
        auto shine = s.draws_of(sprites, frame_shine);
        ASSERT_EQ(item.size(), 1u);
        ASSERT_EQ(ring.size(), 1u);
        ASSERT_EQ(shine.size(), 1u);
        for (const auto *r : {&item[0], &ring[0], &shine[0]}) {
            // x is the anchor 300 plus the wobble 12: the drawing uses the offset that the pop box
            // ignores.
            EXPECT_EQ(r->x, 312.0f);
            EXPECT_EQ(r->y, 100.0f);
            EXPECT_EQ(r->r + r->g + r->b, 3 * 255);
        }
        EXPECT_EQ(item[0].blend, blend_mask);
        EXPECT_EQ(item[0].rotation, 30.0f);
        // The item is drawn at 0.6 in Saltburst and 0.4 in Bladeburst, and the ring and shine 0.2
        // larger.
        EXPECT_FLOAT_EQ(item[0].sx, c.sc);
        EXPECT_EQ(item[0].alpha, 1.0f);
        EXPECT_EQ(ring[0].blend, blend_alpha);
        EXPECT_EQ(ring[0].alpha, 0.5f);
        // The ring has turned 5 degrees in this single frame.
        EXPECT_EQ(ring[0].rotation, 5.0f);
        EXPECT_FLOAT_EQ(ring[0].sx, c.sc + 0.2f);
        EXPECT_EQ(shine[0].rotation, 0.0f);
        EXPECT_EQ(shine[0].alpha, 0.5f);
        EXPECT_FLOAT_EQ(shine[0].sy, c.sc + 0.2f);
    }
}

TEST(play_bubble, landings_and_pops_play_their_sounds) {
    struct {
        mini which;
        int kind, spinning;
        int pops, marooned, bonus;
    } cases[] = {
        {mini::saltburst, item_captain, 1, 0, 1, 0},   // marooned: the banner's cue plays the marooned sound
        {mini::saltburst, item_chest, 1, 0, 1, 1},     // penalty: marooned sound, then the banner's bonus cue
        {mini::bladeburst, item_captain, 0, 1, 0, 0},  // safe character
        {mini::bladeburst, item_chest, 0, 0, 0, 0},    // safe treasure: silent
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "mini " << c.which << " kind " << c.kind);
        scene s(c.which);
        s.player().score = 1000;
        s.bubble(c.kind, 450, 361, 0, c.spinning);
        s.g.frame();
        EXPECT_EQ(s.cues(pop_sound), c.pops);
        EXPECT_EQ(s.cues(marooned_sound), c.marooned);
        EXPECT_EQ(s.cues(bonus_sound), c.bonus);
    }
    scene last(mini::saltburst);
    last.player().marooned = 2;
    last.bubble(item_crewman, 450, 361);
    last.g.frame();
    EXPECT_EQ(last.cues(bonus_sound), 1) << "the game-over sound";
    bool stopped = false;
    // The recorded sound calls are searched for a stop on the music channel's id.
    for (const auto &r : last.g.sounds())
        if (r.op == "stop" && r.channel == music_channel.id) stopped = true;
    EXPECT_TRUE(stopped) << "the music stops";
}
