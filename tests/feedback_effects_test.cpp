// Effect sprites: their lifetimes in frames, motion by angle, homing of the items, how they are drawn,
// and that they stand still outside play.
#include "play_scene.h"

namespace {

// A field whose cursor is the sword, so that no cursor is drawn with a frame of the sprite strip.
struct fx_scene : scene {
    // `bladeburst` is the field that gives the sword cursor.
    fx_scene() : scene(mini::bladeburst) {}

    // Frames until the sprite is gone, counting the frame in which it was first drawn.
    int lifetime() {
        int frames = 0;
        // The cap of 1000 frames makes a sprite that never expires fail the comparison rather than
        // hang the test.
        while (!fx_list.empty() && frames < 1000) {
            g.frame();
            ++frames;
        }
        return frames;
    }
};

}  // namespace

// Rings and explosions lose 0.02 alpha per frame: 50 steps from 1, so 51 frames counting the first
// draw, whatever the scale. Sparks and items end on shrinking scale instead, so their lifetime
// depends on the starting scale. A spark at 0.6 shrinks 0.04 per frame, which is 15 steps and 16
// frames.
TEST(feedback_effects, every_kind_of_sprite_lives_its_number_of_frames) {
    struct {
        const char *what;
        float rotation_step, scale, alpha_step, alpha, scale_step, speed;
        int frame;
        int frames;
    } cases[] = {
        {"ring 0.6", 15, 0.6f, 0.02f, 1, 0.05f, 0, frame_ring, 51},
        {"ring 0.4", 15, 0.4f, 0.02f, 1, 0.05f, 0, frame_ring, 51},
        {"item 0.6", 25, 0.6f, 0, 1, -0.02f, 0, item_chest, 31},
        {"item 0.4", 25, 0.4f, 0, 1, -0.02f, 0, item_chest, 20},
        {"keg item 0.6", 25, 0.6f, 0, 1, -0.02f, 0, item_keg, 31},
        {"spark 0.6", 35, 0.6f, 0, 0.8f, -0.04f, 4, frame_shine, 16},
        {"spark 0.4", 35, 0.4f, 0, 0.8f, -0.04f, 4, frame_shine, 11},
        {"explosion 0.6", 5, 0.6f, 0.02f, 1, 0.02f, 0, frame_blast, 51},
        {"explosion 0.4", 5, 0.4f, 0.02f, 1, 0.02f, 0, frame_blast, 51},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        fx_scene s;
        specialfx_tag::Create(300, 200, c.rotation_step, c.scale, c.alpha_step, c.alpha, c.scale_step, 45,
                              c.speed, c.frame);
        EXPECT_EQ(s.lifetime(), c.frames);
        // An explosion is drawn from `blast_image` frame 0, every other kind from its own frame of
        // the `sprites` strip. Each kind is drawn once per frame it lives.
        const bool blast = c.frame == frame_blast;
        EXPECT_EQ(s.draws_of(blast ? blast_image : sprites, blast ? 0 : c.frame).size(),
                  static_cast<std::size_t>(c.frames));
    }
}

// Two hundred creations sample the random rotation, which must fall in [0, 360). Every other field
// is the argument passed in.
TEST(feedback_effects, create_sets_every_field_and_a_random_rotation) {
    fx_scene s;
    for (int i = 0; i < 200; ++i) {
        // Emptying the list first makes `back()` the sprite just created.
        fx_list.clear();
        specialfx_tag::Create(1, 2, 3, 4, 5, 6, 7, 8, 9, frame_blast);
        ASSERT_EQ(fx_list.size(), 1u);
        const specialfx_tag &fx = fx_list.back();
        EXPECT_EQ(fx.x, 1.0f);
        EXPECT_EQ(fx.y, 2.0f);
        EXPECT_EQ(fx.rotation_step, 3.0f);
        EXPECT_EQ(fx.scale, 4.0f);
        EXPECT_EQ(fx.alpha_step, 5.0f);
        EXPECT_EQ(fx.alpha, 6.0f);
        EXPECT_EQ(fx.scale_step, 7.0f);
        EXPECT_EQ(fx.angle, 8.0f);
        EXPECT_EQ(fx.speed, 9.0f);
        EXPECT_EQ(fx.frame, frame_blast);
        ASSERT_GE(fx.rotation, 0.0f);
        ASSERT_LT(fx.rotation, 360.0f);
    }
}

// Angle 0 points up, toward smaller y, and 90 points right. Each frame adds sin(angle)*speed to x
// and subtracts cos(angle)*speed from y. At 30 degrees and speed 4 that gives x 300 + 2 and y 200
// - 4*0.866.
TEST(feedback_effects, sprites_move_by_speed_toward_their_angle) {
    struct {
        float angle, speed;
        float dx, dy;
    } cases[] = {
        {90, 5, 5, 0}, {0, 5, 0, -5}, {180, 5, 0, 5}, {270, 3, -3, 0}, {0, 0, 0, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.angle);
        fx_scene s;
        // A spark at scale 0.6 lives 16 frames, so it is still in the list after 3.
        specialfx_tag::Create(300, 200, 35, 0.6f, 0, 0.8f, -0.04f, c.angle, c.speed, frame_shine);
        s.g.frames(3);
        ASSERT_EQ(fx_list.size(), 1u);
        EXPECT_FLOAT_EQ(fx_list.front().x, 300 + 3 * c.dx);
        EXPECT_FLOAT_EQ(fx_list.front().y, 200 + 3 * c.dy);
    }
    fx_scene s;
    specialfx_tag::Create(300, 200, 35, 0.6f, 0, 0.8f, -0.04f, 30, 4, frame_shine);
    s.g.frame();
    EXPECT_FLOAT_EQ(fx_list.front().x, 302.0f);
    EXPECT_NEAR(fx_list.front().y, 200 - 4 * 0.8660254, 1e-4);
}

// Each axis steps 8 toward (280, 220) per frame and stays put once it is equal. The chest's y goes
// 236, 228, 220 and stops. Its x starts 4 off, so it overshoots and swings between 276 and 284. A
// keg and a stopwatch do not move.
TEST(feedback_effects, items_home_on_the_middle_of_the_field_and_swing_about_it) {
    struct {
        int frame;
        float x, y;
        std::vector<float> xs, ys;  // after each of four frames
    } cases[] = {
        {item_chest, 284, 236, {276, 284, 276, 284}, {228, 220, 220, 220}},
        {item_captain, 280, 204, {280, 280, 280, 280}, {212, 220, 220, 220}},
        {item_parrot, 300, 221, {292, 284, 276, 284}, {213, 221, 213, 221}},
        {item_keg, 284, 236, {284, 284, 284, 284}, {236, 236, 236, 236}},  // a keg does not home
        {item_stopwatch, 284, 236, {284, 284, 284, 284}, {236, 236, 236, 236}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame);
        fx_scene s;
        // The sprite is given speed 0, so any motion here comes from homing.
        specialfx_tag::Create(c.x, c.y, 25, 0.6f, 0, 1, -0.02f, 0, 0, c.frame);
        for (int i = 0; i < 4; ++i) {
            s.g.frame();
            EXPECT_EQ(fx_list.front().x, c.xs[i]) << "frame " << i + 1;
            EXPECT_EQ(fx_list.front().y, c.ys[i]) << "frame " << i + 1;
        }
        // The picture is drawn before the step, so the first draw is at the place of creation.
        auto drawn = s.draws_of(sprites, c.frame);
        ASSERT_EQ(drawn.size(), 4u);
        EXPECT_EQ(drawn[0].x, c.x);
        EXPECT_EQ(drawn[1].x, c.xs[0]);
    }
}

// After 10 frames the ring is paused for 20 frames that change nothing. Back in play it lives out
// its remaining 51 - 10 = 41 frames.
TEST(feedback_effects, sprites_stand_still_outside_play_and_go_on_after) {
    fx_scene s;
    specialfx_tag::Create(300, 200, 15, 0.6f, 0.02f, 1, 0.05f, 0, 0, frame_ring);
    s.g.frames(10);
    // A copy, so the paused frames cannot alter the values compared.
    const specialfx_tag before = fx_list.front();
    game_state = screen::pause;
    s.g.frames(20);
    EXPECT_EQ(fx_list.front().alpha, before.alpha);
    EXPECT_EQ(fx_list.front().scale, before.scale);
    game_state = screen::play;
    EXPECT_EQ(s.lifetime(), 51 - 10);
}

TEST(feedback_effects, drawn_with_alpha_blending_at_their_own_alpha_turn_and_scale) {
    struct {
        int frame;
        image *img;
        int drawn_frame;
    } cases[] = {{frame_ring, &sprites, frame_ring},
                 {frame_shine, &sprites, frame_shine},
                 {frame_blast, &blast_image, 0}};
    for (auto c : cases) {
        SCOPED_TRACE(c.frame);
        fx_scene s;
        // The first draw uses the creation values. The second comes after one step: alpha 1 -
        // 0.25, scale 0.5 + 0.25, rotation + 15.
        specialfx_tag::Create(300, 200, 15, 0.5f, 0.25f, 1, 0.25f, 0, 0, c.frame);
        const float rotation = fx_list.front().rotation;
        s.g.frames(2);
        auto drawn = s.draws_of(*c.img, c.drawn_frame);
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].blend, blend_alpha);
        EXPECT_EQ(drawn[0].alpha, 1.0f);
        EXPECT_EQ(drawn[1].alpha, 0.75f);
        EXPECT_EQ(drawn[0].sx, 0.5f);
        EXPECT_EQ(drawn[1].sy, 0.75f);
        EXPECT_EQ(drawn[0].rotation, rotation);
        EXPECT_EQ(drawn[1].rotation, rotation + 15);
        EXPECT_EQ(drawn[0].x, 300.0f);
        // A sum of 765 means every channel is 255, so the sprite is drawn untinted.
        EXPECT_EQ(drawn[0].r + drawn[0].g + drawn[0].b, 3 * 255);
    }
    // frame_blast is the explosion picture, never a frame of the strip.
    fx_scene s;
    // A `frame_blast` sprite is drawn from `blast_image`, never as a frame of the `sprites` strip.
    specialfx_tag::Create(300, 200, 5, 0.6f, 0.02f, 1, 0.02f, 0, 0, frame_blast);
    s.g.frame();
    EXPECT_TRUE(s.draws_of(sprites, frame_blast).empty());
}
