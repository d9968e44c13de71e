// The sample frame: pictures drawn by formula at the drawing scale (a backdrop, an item, a ring, an
// explosion, a spark) and a busy frame of play made of them, through the ordinary drawing operations.
#include "platform/core/sample_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/core/core.h"
#include "platform/core/image.h"

namespace platform {
namespace {

// A picture of w x h logical pixels whose texel at logical point (u, v) is texel(u, v).
int make_picture(int w, int h, int flags, const std::function<std::uint32_t(double, double)> &texel) {
    // Frame 0 of a new one-frame image is filled. When the store holds no record for the new id, 0
    // is returned in place of an id.
    const image img = create_image(w, h, 1, flags);
    image_rec *rec = find_image(img.id);
    if (!rec) return 0;
    std::uint32_t *out = rec->frame_pixels(0);
    // The stored picture holds rec->scale texels per logical pixel, so each texel is sampled at
    // its centre in logical units. At scale 2, texel i = 3 gives u = 3.5 / 2 = 1.75. Rows are
    // written one after another from frame 0's first texel.
    for (int j = 0; j < rec->height; ++j)
        for (int i = 0; i < rec->width; ++i) *out++ = texel((i + 0.5) / rec->scale, (j + 0.5) / rec->scale);
    return img.id;
}

// Each channel is clamped to 0..255 and truncated, then packed as 0xAARRGGBB: argb(255, 300, -5,
// 12.7) gives 0xFFFF000C.
std::uint32_t argb(double a, double r, double g, double b) {
    auto c = [](double x) { return static_cast<std::uint32_t>(std::clamp(x, 0.0, 255.0)); };
    return c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
}

}  // namespace

sample_frame::sample_frame(double scale) {
    set_draw_scale(scale);
    backdrop_ = make_picture(screen_width, screen_height, 0, [](double u, double v) {
        return argb(255, 60 + v / 3, 40 + std::sin(u / 23) * 30 + v / 5, 120 - v / 6);
    });
    // A disc: colour within radius 46, a dark rim out to 50, and zero texels beyond.
    item_ = make_picture(124, 124, image_masked | image_filtered, [](double u, double v) {
        const double r = std::hypot(u - 62, v - 62);
        return r > 50 ? 0u : r > 46 ? argb(255, 20, 18, 30) : argb(255, 200 - r, 90 + u, 40 + v);
    });
    ring_ = make_picture(124, 124, image_masked | image_filtered, [](double u, double v) {
        const double r = std::hypot(u - 62, v - 62);
        // Only the band between radius 53 and 61 has colour; inside and outside it the texels are
        // zero.
        return r < 53 || r > 61 ? 0u : argb(255, 120 + v, 180, 255 - v);
    });
    blast_ = make_picture(124, 124, image_masked | image_filtered, [](double u, double v) {
        // The edge's radius swings between 22 and 58, with seven lobes around the centre.
        const double r = std::hypot(u - 62, v - 62),
                     spike = 40 + 18 * std::sin(std::atan2(v - 62, u - 62) * 7);
        return r > spike ? 0u : argb(255, 255, 240 - r * 3, 60);
    });
    spark_ = make_picture(16, 16, image_filtered, [](double u, double v) {
        const double r = std::hypot(u - 8, v - 8);
        // Alpha falls by 32 per logical pixel from the centre and is zero from about radius 8 on.
        // The corners are clear, while the colour channels stay set.
        return argb(std::max(0.0, 255 - r * 32), 255, 250, 200);
    });
}

sample_frame::~sample_frame() { forget_pictures(); }

void sample_frame::draw(int k) const {
    clear_screen();
    set_color(255, 255, 255);
    set_alpha(1);
    set_transform(0, 1, 1);
    set_blend(blend_solid);
    draw_image(image{backdrop_}, 0, 0, 0);
    for (int b = 0; b < 30; ++b) {
        // Positions move with k and wrap: x stays in 40..599 and y in 40..399. For b = 1 and k =
        // 0, x = 137 and y = 93.
        const float x = 40.0f + static_cast<float>((b * 97 + k * 3) % 560);
        const float y = 40.0f + static_cast<float>((b * 53 + k * 2) % 360);
        // Five scales cycle with b: 0.5 to 1.0 in steps of 0.125.
        const float sc = 0.5f + 0.125f * static_cast<float>(b % 5);
        set_blend(blend_mask);
        set_alpha(1);
        set_transform(static_cast<float>(b * 37 + k * 5), sc, sc);
        draw_image(image{item_}, x, y, 0);
        set_blend(blend_alpha);
        set_alpha(0.5f);
        set_transform(static_cast<float>(b * 11 + k * 5), sc + 0.2f, sc + 0.2f);
        draw_image(image{ring_}, x, y, 0);
        // The second ring keeps the first one's scale, alpha and blend and drops only its turn.
        set_rotation(0);
        draw_image(image{ring_}, x, y, 0);
    }
    for (int e = 0; e < 10; ++e) {
        set_alpha(0.6f);
        // Each explosion's scale cycles from 1.0 to 1.9 as k advances.
        const float sc = 1.0f + 0.1f * static_cast<float>((e + k) % 10);
        set_transform(static_cast<float>(e * 20 + k), sc, sc);
        draw_image(image{blast_}, 60.0f + static_cast<float>(e * 55), 200.0f + static_cast<float>(e % 3) * 60,
                   0);
    }
    for (int s = 0; s < 40; ++s) {
        set_alpha(0.8f);
        set_transform(static_cast<float>(k * 7 + s * 9), 1, 1);
        draw_image(image{spark_}, 20.0f + static_cast<float>((s * 61 + k * 4) % 600),
                   30.0f + static_cast<float>((s * 29 + k) % 420), 0);
    }
    set_transform(0, 1, 1);
    set_alpha(0.7f);
    // Twelve rectangles of 150 x 26 in three columns and four rows, 210 apart across and 110 down,
    // in the white tint set at the start.
    for (int t = 0; t < 12; ++t)
        draw_rect(10.0f + static_cast<float>(t % 3) * 210, 4.0f + static_cast<float>(t / 3) * 110, 150, 26);
    set_alpha(1);
    // The frame ends with alpha 1 and the mask blend set.
    set_blend(blend_mask);
    finish_drawing();  // the frame's cost is its pixels: none may be left for later
}

}  // namespace platform
