// The player's cursor: confining the pointer, turning in "Saltburst!", the sword's thrust in
// "Bladeburst!", the tint pulse and how the cursor is drawn.
#include "play_scene.h"

// Saltburst keeps x in [100, 540] and y in [120, 400]. Dizzyburst shares the 120 top edge, while
// Bladeburst lets y rise to 60. After the frame, both the cursor and the system pointer sit at the
// clamped point, including corners such as (20, 10), which becomes (100, 120).
TEST(play_player, pointer_is_confined_to_the_play_area_and_the_system_pointer_follows) {
    struct {
        mini which;
        int x, y;
        int want_x, want_y;
    } cases[] = {
        {mini::saltburst, 99, 200, 100, 200},   {mini::saltburst, 100, 200, 100, 200},
        {mini::saltburst, 541, 200, 540, 200},  {mini::saltburst, 540, 200, 540, 200},
        {mini::saltburst, 300, 401, 300, 400},  {mini::saltburst, 300, 400, 300, 400},
        {mini::saltburst, 300, 119, 300, 120},  {mini::saltburst, 300, 120, 300, 120},
        {mini::dizzyburst, 300, 100, 300, 120}, {mini::bladeburst, 300, 100, 300, 100},
        {mini::bladeburst, 300, 59, 300, 60},   {mini::bladeburst, 300, 60, 300, 60},
        {mini::saltburst, 20, 10, 100, 120},    {mini::bladeburst, 600, 470, 540, 400},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "mini " << c.which << " at " << c.x << "," << c.y);
        scene s(c.which);
        // The pointer is moved before the frame runs, so the frame itself applies the clamping.
        s.g.backend().move(c.x, c.y);
        s.g.frame();
        EXPECT_EQ(s.player().x, static_cast<float>(c.want_x));
        EXPECT_EQ(s.player().y, static_cast<float>(c.want_y));
        EXPECT_EQ(mouse_x(), c.want_x);
        EXPECT_EQ(mouse_y(), c.want_y);
    }
}

// Each input turns the cursor by 4 degrees per frame. Left mouse, ctrl, fire and the left shoulder
// turn backwards; right mouse, alt, the turn button and the right shoulder turn forwards; both
// mouse buttons together cancel out. Going below 0 lands on 359 rather than wrapping: 2 - 4 gives
// 359, not 358. Going past 359 lands on 0: 358 + 4 gives 0. Exactly 0 stays 0 (4 - 4), and 359 - 4
// is 355.
TEST(play_player, saltburst_buttons_turn_the_cursor_and_the_overshoot_is_dropped) {
    enum input { button_l, button_r, ctrl, alt, fire, turn, shoulder_l, shoulder_r, buttons_lr };
    struct {
        float start;
        input held;
        int frames;
        float want;
    } cases[] = {
        {0, button_l, 1, 359},   {0, button_l, 2, 355},   {2, button_l, 1, 359},  {358, button_r, 1, 0},
        {355, button_r, 1, 359}, {10, buttons_lr, 5, 10}, {10, ctrl, 1, 6},       {10, alt, 1, 14},
        {10, fire, 1, 6},        {10, turn, 1, 14},       {10, shoulder_l, 2, 2}, {10, shoulder_r, 1, 14},
        {4, button_l, 1, 0},     {359, button_l, 1, 355},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " input " << c.held);
        scene s(mini::saltburst);
        s.player().rotation = c.start;
        auto &b = s.g.backend();
        // Inputs stay held for every frame of the case, so two frames of the left shoulder from 10
        // reach 2.
        switch (c.held) {
            case button_l:
                b.mouse_button(mouse_left, true);
                break;
            case button_r:
                b.mouse_button(mouse_right, true);
                break;
            case ctrl:
                b.key(key_left_ctrl, true);
                break;
            case alt:
                b.key(key_left_alt, true);
                break;
            case fire:
                b.joy_button(joy_button_fire, true);
                break;
            case turn:
                b.joy_button(joy_button_turn, true);
                break;
            case shoulder_l:
                b.joy_button(joy_button_left_shoulder, true);
                break;
            case shoulder_r:
                b.joy_button(joy_button_right_shoulder, true);
                break;
            case buttons_lr:
                b.mouse_button(mouse_left, true);
                b.mouse_button(mouse_right, true);
                break;
        }
        s.g.frames(c.frames);
        EXPECT_EQ(s.player().rotation, c.want);
    }
}

// Right mouse and alt are held for three frames, yet neither Dizzyburst nor Bladeburst turns the
// cursor away from its starting angle.
TEST(play_player, only_saltburst_reads_the_turning_buttons) {
    for (mini which : {mini::dizzyburst, mini::bladeburst}) {
        SCOPED_TRACE(which);
        scene s(which);
        s.player().rotation = which == mini::dizzyburst ? 37.5f : 0.0f;
        s.g.backend().mouse_button(mouse_right, true);
        s.g.backend().key(key_left_alt, true);
        s.g.frames(3);
        EXPECT_EQ(s.player().rotation, which == mini::dizzyburst ? 37.5f : 0.0f);
    }
}

// After frame i of a thrust, jab is -20 + 2i: -18 on the first frame, back to 0 on the tenth.
// jab_popped survives all ten frames and is cleared only on the frame after jab has returned to 0.
TEST(play_player, a_click_thrusts_the_sword_for_ten_frames_and_jab_popped_clears_on_the_eleventh) {
    scene s(mini::bladeburst);
    s.player().jab_popped = 1;
    s.g.backend().click(mouse_left);
    for (int i = 1; i <= 10; ++i) {
        s.g.frame();
        EXPECT_EQ(s.player().jab, static_cast<float>(-20 + 2 * i)) << "frame " << i;
        EXPECT_EQ(s.player().jab_popped, 1) << "frame " << i;
    }
    s.g.frame();
    EXPECT_EQ(s.player().jab, 0.0f);
    EXPECT_EQ(s.player().jab_popped, 0);
}

// Two clicks arriving mid-thrust are not read until jab is back at rest. On frame 11 they start a
// single new thrust at -18, and because that thrust starts from rest it keeps jab_popped. Ten
// frames later jab is 0 and jab_popped has been cleared.
TEST(play_player, clicks_during_a_thrust_wait_for_rest_and_give_one_more_thrust) {
    scene s(mini::bladeburst);
    s.g.backend().click(mouse_left);
    s.g.frame();
    s.g.backend().click(mouse_left);
    s.g.backend().click(mouse_left);
    s.g.frames(9);
    ASSERT_EQ(s.player().jab, 0.0f);  // the clicks were not read while thrusting
    s.player().jab_popped = 1;
    s.g.frame();
    EXPECT_EQ(s.player().jab, -18.0f);
    EXPECT_EQ(s.player().jab_popped, 1) << "a thrust that starts at rest does not clear jab_popped";
    s.g.frames(9);
    s.g.frame();
    EXPECT_EQ(s.player().jab, 0.0f) << "both waiting clicks gave a single thrust";
    EXPECT_EQ(s.player().jab_popped, 0);
}

// Four frames into a thrust jab is -12 (-20 + 8). Fire or left ctrl then restarts the thrust at
// -18 on the next frame without clearing jab_popped, unlike the mouse clicks above.
TEST(play_player, joystick_and_ctrl_restart_a_thrust_in_progress) {
    for (bool joystick : {true, false}) {
        SCOPED_TRACE(joystick ? "joystick button 0" : "left ctrl");
        scene s(mini::bladeburst);
        s.g.backend().click(mouse_left);
        s.g.frames(4);
        ASSERT_EQ(s.player().jab, -12.0f);
        s.player().jab_popped = 1;
        if (joystick)
            s.g.backend().joy_press(joy_button_fire);
        else
            s.g.backend().press_key(key_left_ctrl);
        s.g.frame();
        EXPECT_EQ(s.player().jab, -18.0f);
        EXPECT_EQ(s.player().jab_popped, 1);
    }
}

// The pulse starts at 255 with a step of -5, and each frame adds the step. It reaches 0 on frame
// 51, where the step flips to +5, then climbs back to 255 on frame 102, where it flips to -5.
// Frame 153 is frame 51 plus the 102-frame period.
TEST(play_player, tint_pulse_runs_down_and_up_with_a_period_of_102_frames) {
    scene s(mini::saltburst);
    struct {
        int frame;
        int ctr, stp;
    } checkpoints[] = {{1, 250, -5},  {2, 245, -5},   {50, 5, -5},    {51, 0, 5}, {52, 5, 5},
                       {101, 250, 5}, {102, 255, -5}, {103, 250, -5}, {153, 0, 5}};
    int done = 0;
    for (auto c : checkpoints) {
        s.g.frames(c.frame - done);
        done = c.frame;
        EXPECT_EQ(s.player().flash_level, c.ctr) << "frame " << c.frame;
        EXPECT_EQ(s.player().flash_step, c.stp) << "frame " << c.frame;
    }
}

// Reset leaves the cursor's angle and target frame alone, and only the pulse returns to 255 with
// step -5.
TEST(play_player, reset_keeps_the_cursor_and_restarts_the_pulse) {
    scene s(mini::saltburst);
    s.player().rotation = 123;
    s.player().frame = item_rum;
    s.player().flash_level = 40;
    s.player().flash_step = 5;
    player_tag::reset();
    EXPECT_EQ(s.player().rotation, 123.0f);
    EXPECT_EQ(s.player().frame, item_rum);
    EXPECT_EQ(s.player().flash_level, 255);
    EXPECT_EQ(s.player().flash_step, -5);
}

// Saltburst and Dizzyburst draw the target item's sprite at the cursor, at scale 0.6 with red 250,
// which is the pulse after one frame, and green and blue 30. Bladeburst draws the white sword at
// 0.8, offset on both axes by jab after this frame's step: -10 + 2 = -8.
TEST(play_player, cursor_is_drawn_as_the_target_item_or_the_sword) {
    struct {
        mini which;
        float rotation, jab;
        image *img;
        int frame;
        float dx, sx;
        int r;
    } cases[] = {
        {mini::saltburst, 40, 0, &sprites, item_chest, 0, 0.6f, 250},
        {mini::dizzyburst, 40, 0, &sprites, item_chest, 0, 0.6f, 250},
        {mini::bladeburst, 0, -10, &sword_image, 0, -8, 0.8f, 255},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.which);
        scene s(c.which);
        s.cursor(300, 200, c.rotation);
        s.player().frame = item_chest;
        s.player().jab = c.jab;
        // target_set is 1, so the frame keeps item_chest as the target instead of picking one.
        target_set = 1;
        s.g.frame();
        auto drawn = s.draws_of(*c.img, c.frame);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].x, 300 + c.dx);
        EXPECT_EQ(drawn[0].y, 200 + c.dx);
        EXPECT_EQ(drawn[0].blend, blend_mask);
        EXPECT_EQ(drawn[0].rotation, c.rotation);
        EXPECT_FLOAT_EQ(drawn[0].sx, c.sx);
        EXPECT_FLOAT_EQ(drawn[0].sy, c.sx);
        EXPECT_EQ(drawn[0].r, c.r);
        EXPECT_EQ(drawn[0].g, c.which == mini::bladeburst ? 255 : 30);
        EXPECT_EQ(drawn[0].b, c.which == mini::bladeburst ? 255 : 30);
        EXPECT_EQ(drawn[0].alpha, 1.0f);
    }
}
