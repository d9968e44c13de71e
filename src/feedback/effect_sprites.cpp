// Effect sprites: rings, items, sparks and explosions that move, spin, grow or shrink and fade, then go.
#include "feedback/feedback.h"

namespace {
// Where popped characters and treasures fly to, and how far they jump each frame.
constexpr float home_x = 280.0f;
constexpr float home_y = 220.0f;
constexpr float home_step = 8.0f;
}  // namespace

int specialfx_tag::Create(float x, float y, float rotation_step, float scale, float alpha_step, float alpha,
                          float scale_step, float angle, float speed, std::int32_t frame) {
    specialfx_tag fx;
    fx.x = x;
    fx.y = y;
    fx.rotation_step = rotation_step;
    fx.scale = scale;
    fx.alpha_step = alpha_step;
    fx.alpha = alpha;
    fx.scale_step = scale_step;
    fx.angle = angle;
    fx.speed = speed;
    fx.frame = frame;
    fx.rotation = rnd(0.0f, full_turn);
    fx_list.push_back(fx);
    return 0;
}

int specialfx_tag::update() {
    if (speed != 0.0f) {
        // Angle 0 is straight up and 90 to the right; the step is taken in double and stored back.
        x = static_cast<float>(x + sin_deg(angle) * speed);
        y = static_cast<float>(y - cos_deg(angle) * speed);
    }

    set_blend(blend_alpha);
    set_alpha(alpha);
    set_transform(rotation, scale, scale);
    if (frame == frame_blast)
        draw_image(blast_image, x, y, 0);
    else
        draw_image(sprites, x, y, frame);
    set_transform(0.0f, 1.0f, 1.0f);
    set_alpha(1.0f);

    scale += scale_step;
    rotation += rotation_step;
    alpha -= alpha_step;

    // Popped characters and treasures fly toward the middle of the field. Kept: a full step each frame,
    // so they end up swinging about it
    // (feedback_effects.items_home_on_the_middle_of_the_field_and_swing_about_it).
    if (item_info(frame).chains) {
        if (x > home_x)
            x -= home_step;
        else if (x < home_x)
            x += home_step;
        if (y > home_y)
            y -= home_step;
        else if (y < home_y)
            y += home_step;
    }

    // Tested after the draw, so the last frame shows the last positive alpha and scale. Nothing may touch
    // the record once it is gone.
    if (alpha <= 0.0f || scale <= 0.0f) remove_from_list(fx_list, this);
    return 0;
}

int spawn_ring_burst(float x, float y, float scale) {
    specialfx_tag::Create(x, y, 15.0f, scale, 0.02f, 1.0f, 0.05f, 0.0f, 0.0f, frame_ring);
    return 0;
}

int spawn_sparks(float x, float y, float scale, int n) {
    for (int i = 0; i < n; ++i) {
        // Kept: each spark draws its speed before its angle (the order of the random draws; the golden
        // replays pin it).
        const float speed = rnd(2.0f, 10.0f);
        const float angle = rnd(0.0f, full_turn);
        specialfx_tag::Create(x, y, 35.0f, scale, 0.0f, 0.8f, -0.04f, angle, speed, frame_shine);
    }
    return 0;
}

int spawn_flying_item(float x, float y, float scale, std::int32_t kind) {
    specialfx_tag::Create(x, y, 25.0f, scale, 0.0f, 1.0f, -0.02f, 0.0f, 0.0f, kind);
    return 0;
}

int spawn_explosion(float x, float y, float scale) {
    specialfx_tag::Create(x, y, 5.0f, scale, 0.02f, 1.0f, 0.02f, 0.0f, 0.0f, frame_blast);
    return 0;
}
