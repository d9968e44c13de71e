// The game drawn at a drawing scale: the same frames as at scale 1 when shrunk back, the same draws, sprite
// cuts that take nothing from the sheet's grid, and edges as sharp as the screen allows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/core/image.h"
#include "platform/core/renderer.h"

namespace {

using platform::frame_buffer;

// The picture shrunk by a whole factor, each pixel the mean of a factor x factor block.
frame_buffer shrunk(const frame_buffer &big, int factor) {
    frame_buffer out;
    out.width = big.width / factor;
    out.height = big.height / factor;
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int sum[3] = {0, 0, 0};
            for (int j = 0; j < factor; ++j)
                for (int i = 0; i < factor; ++i) {
                    const std::uint32_t p = big.pixels[(y * factor + j) * big.width + x * factor + i];
                    for (int c = 0; c < 3; ++c) sum[c] += (p >> (16 - 8 * c)) & 0xFF;
                }
            std::uint32_t p = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                p |= static_cast<std::uint32_t>((sum[c] + factor * factor / 2) / (factor * factor))
                     << (16 - 8 * c);
            out.pixels[y * out.width + x] = p;
        }
    return out;
}

// How far two pictures of the same size are apart, channel by channel (red, green, blue): the mean of
// the absolute differences and the largest one.
struct apart {
    double mean[3] = {0, 0, 0};
    int worst[3] = {0, 0, 0};
};
apart compare(const frame_buffer &a, const frame_buffer &b) {
    apart d;
    const std::size_t n = a.pixels.size();
    for (std::size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            const int diff = std::abs(int((a.pixels[i] >> (16 - 8 * c)) & 0xFF) -
                                      int((b.pixels[i] >> (16 - 8 * c)) & 0xFF));
            d.mean[c] += diff;
            d.worst[c] = std::max(d.worst[c], diff);
        }
    for (double &m : d.mean) m /= static_cast<double>(n);
    return d;
}

// Draws nothing, so that the frames leading up to a scene cost only the game's own work; a grab through it
// takes black.
class blind_renderer final : public platform::renderer {
  public:
    void clear() override {}
    void picture(std::int32_t, int, const platform::texture_view &, bool, double, double, double, double,
                 const platform::draw_state &) override {}
    void rect(double, double, double, double, const platform::draw_state &) override {}
    void text(std::int32_t, std::span<const platform::placed_glyph>, double, double,
              const platform::draw_state &) override {}
    void read(int, int, int width, int height, std::uint32_t *out) override {
        std::fill_n(out, static_cast<std::size_t>(width) * height, 0xFF000000u);
    }
    void image_changed(std::int32_t) override {}
    void forget_images() override {}
};

// Runs frames of the game without drawing them.
void frames_unseen(game &g, int n) {
    blind_renderer blind;
    platform::use_renderer(&blind);
    g.frames(n);
    platform::use_renderer(nullptr);
}

// A screen of the game, reached from a fresh boot by the same inputs at every scale; the frames that
// lead up to it are not drawn, the last ones (and any the screen grabs from) are.
struct scene {
    const char *name;
    std::function<void(game &)> reach;
};

const scene scenes[] = {
    {"title menu", [](game &g) { g.frames(2); }},
    // "Bladeburst!" spins its bubbles: turned and scaled sprites, rings, sparks and the sword.
    {"play",
     [](game &g) {
         g.start_play(mini::bladeburst);
         g.backend().move(300, 300);
         frames_unseen(g, 278);
         g.frames(2);
     }},
    {"pause menu",
     [](game &g) {
         g.start_play(mini::saltburst);
         g.backend().move(200, 240);
         frames_unseen(g, 199);
         g.frame();
         g.backend().press_key(key_space);
         g.frames(3);
     }},
    {"game over",
     [](game &g) {
         g.start_play(mini::dizzyburst);
         frames_unseen(g, 149);
         g.frame();
         stop_channel(music_channel);
         game_state = screen::game_over;
         over_delay = 0;
         g.frames(2);
     }},
};

frame_buffer picture_of(const scene &s, double scale) {
    game::options o;
    o.scale = scale;
    game g(o);
    s.reach(g);
    return platform::back_buffer();
}

TEST(drawing_scale, frames_shrunk_back_match_the_frames_at_scale_one) {
    // Shrunk back with a box filter, a frame drawn at 2, 3 or 4 times the pixels is the frame at scale 1
    // but for its finer edges: pictures drawn from their larger copies, glyphs rendered larger and hinted
    // at that size. Pixel by pixel, the mean difference of each channel stays small. An edge moved by a
    // fraction of a pixel may still differ by nearly the full range in one pixel, so the worst difference
    // is taken over blocks of 4 x 4 pixels: there a moved edge shows at most about a third of its contrast,
    // and a misplaced, missing or wrongly coloured picture shows nearly all of it.
    constexpr double most_mean = 3.0;
    constexpr int most_worst_block = 96;
    for (const scene &s : scenes) {
        const frame_buffer one = picture_of(s, 1);
        for (const int scale : {2, 3, 4}) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(scale));
            const frame_buffer big = picture_of(s, scale);
            ASSERT_EQ(big.width, 640 * scale);
            ASSERT_EQ(big.height, 480 * scale);
            const frame_buffer back = shrunk(big, scale);
            const apart pixels = compare(back, one), blocks = compare(shrunk(back, 4), shrunk(one, 4));
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(pixels.mean[c], most_mean) << "channel " << c;
                EXPECT_LE(blocks.worst[c], most_worst_block) << "channel " << c;
            }
        }
    }
}

TEST(drawing_scale, the_game_draws_the_same_at_every_scale) {
    // The game never sees the scale: at 2.25 it makes the same draws, with the same positions, texts and
    // states, as at 1, through a start-up, the menus and a game of "Bladeburst!".
    auto draws_at = [](double scale) {
        game::options o;
        o.scale = scale;
        o.skip_splash = false;  // the splash's own draws too
        game g(o);
        frames_unseen(g, 3);
        g.start_play(mini::bladeburst);
        g.backend().move(250, 330);
        frames_unseen(g, 400);
        g.backend().press_key(key_space);
        frames_unseen(g, 5);
        return std::make_pair(g.draws(), players[mini_game].score);
    };
    const auto [one, score_one] = draws_at(1);
    const auto [other, score_other] = draws_at(2.25);
    EXPECT_EQ(score_one, score_other);
    ASSERT_EQ(one.size(), other.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
        const platform::draw_record &a = one[i], &b = other[i];
        ASSERT_TRUE(a.op == b.op && a.image == b.image && a.frame == b.frame && a.x == b.x && a.y == b.y &&
                    a.w == b.w && a.h == b.h && a.blend == b.blend && a.r == b.r && a.g == b.g &&
                    a.b == b.b && a.alpha == b.alpha && a.rotation == b.rotation && a.sx == b.sx &&
                    a.sy == b.sy && a.text == b.text)
            << "draw " << i << " differs (" << a.text << " / " << b.text << ")";
    }
}

TEST(drawing_scale, cut_pictures_take_nothing_from_beyond_their_rectangles) {
    // The sheet's grey grid lines and the explosion's frame lie one pixel from the cuts. At a scale that
    // puts their edges between pixels (the phone's 1.83 and the common 2.25 among them), each cut picture's
    // outermost texels must still be clear, as the sheet's own pixels there are black: a trace of grey
    // would be made opaque by the mask and drawn as a rim around every bubble.
    for (const double scale : {1.0, 1.6, 1.8284, 2.25, 3.0, 4.5}) {
        SCOPED_TRACE(scale);
        game::options o;
        o.scale = scale;
        game g(o);
        struct {
            image img;
            int frames;
        } cuts[] = {{sprites, strip_frames}, {title_image, 1}, {blast_image, 1}};
        for (const auto &[img, frames] : cuts) {
            const platform::image_rec &rec = *platform::find_image(img.id);
            for (int f = 0; f < frames; ++f)
                for (int y = 0; y < rec.height; ++y)
                    for (int x = 0; x < rec.width; ++x) {
                        if (x != 0 && y != 0 && x != rec.width - 1 && y != rec.height - 1) continue;
                        ASSERT_EQ(platform::image_pixel(img, f, x, y), 0u)
                            << "image " << img.id << " frame " << f << " at " << x << "," << y;
                    }
        }
    }
}

TEST(drawing_scale, pictures_made_before_their_copies_arrive_are_made_again_when_they_do) {
    // A browser starts with the pictures it carries and fetches the larger copies after the first frame.
    // When they arrive, the loaded pictures and the pictures cut from the sheet (since let go) are made
    // again from them, texel for texel as if the copies had been there from the start, wherever the game
    // then is.
    const image *pictures[] = {&background_image, &menu_image,  &sprites,
                               &title_image,      &blast_image, &sword_image};
    auto texels_of = [&] {
        std::vector<platform::texel_buffer> t;
        for (const image *img : pictures) t.push_back(platform::find_image(img->id)->pixels);
        return t;
    };
    game::options o;
    o.scale = 2.25;
    const std::vector<platform::texel_buffer> want = [&] {
        game g(o);
        return texels_of();
    }();
    o.copies_later = true;
    o.skip_splash = false;
    ::testing::internal::CaptureStderr();
    game g(o);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "the copies are awaited, not missing";
    EXPECT_NE(texels_of(), want) << "drawn from the pictures' own pixels meanwhile";
    g.start_play(mini::bladeburst);
    g.frames(30);
    const std::vector<platform::draw_record> frame = [&] {
        g.clear_logs();
        g.frame();
        return g.draws();
    }();
    platform::scaled_copies_arrived();
    EXPECT_EQ(texels_of(), want);
    EXPECT_EQ(g.draws().size(), frame.size()) << "the remaking is not logged as the game's draws";
    // Arriving again changes nothing.
    platform::scaled_copies_arrived();
    EXPECT_EQ(texels_of(), want);
}

// The width of the one edge in a row of the picture from x_from up to x_to: how many pixels the brightness
// takes to go from 10 % to 90 % of the way between its least and its most there (rising or falling), the
// crossings found between pixels by straight interpolation.
double edge_width(const frame_buffer &f, int y, int x_from, int x_to) {
    std::vector<double> v;
    for (int x = x_from; x < x_to; ++x) {
        const std::uint32_t p = f.pixels[y * f.width + x];
        v.push_back(0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255));
    }
    if (v.front() > v.back()) std::reverse(v.begin(), v.end());
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    auto crossing = [&](double level) {
        for (std::size_t i = 1; i < v.size(); ++i)
            if (v[i] >= level && v[i - 1] < level) return i - 1 + (level - v[i - 1]) / (v[i] - v[i - 1]);
        return -1.0;
    };
    const double low = *lo + 0.1 * (*hi - *lo), high = *lo + 0.9 * (*hi - *lo);
    return crossing(high) - crossing(low);
}

// The picture stretched to `scale` times its size with bilinear filtering, as a GL blit into the window
// stretches the picture drawn at scale 1.
frame_buffer stretched(const frame_buffer &small, double scale) {
    frame_buffer out;
    out.width = static_cast<int>(small.width * scale);
    out.height = static_cast<int>(small.height * scale);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, small.width - 1), y = std::clamp(y, 0, small.height - 1);
        return double((small.pixels[y * small.width + x] >> (16 - 8 * c)) & 255);
    };
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const double sx = (x + 0.5) / scale - 0.5, sy = (y + 0.5) / scale - 0.5;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            std::uint32_t p = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                const double top = at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx;
                const double bottom = at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx;
                p |= static_cast<std::uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << (16 - 8 * c);
            }
            out.pixels[y * out.width + x] = p;
        }
    return out;
}

TEST(drawing_scale, text_and_outlines_are_sharp_at_the_full_hd_scale) {
    // Full screen at 1920 x 1080 draws at 2.25. A glyph's stem and a bubble's rim rise from the ground in
    // about a pixel there, where the picture drawn at 1 and stretched takes two to three. The width of one
    // edge depends on where it falls between pixels (from under one pixel to nearly two for a perfect edge
    // one pixel wide), so each is the mean over the rows of a stretch of it: the hinted stem is straight
    // and falls alike in every row, the ring's rim curves through every placement.
    const double scale = 2.25;
    auto draw = [](double s) {
        game::options o;
        o.scale = s;
        game g(o);
        clear_screen();
        set_blend(blend_alpha);
        set_color(255, 255, 255);
        draw_text("Il", 100, 100);
        // The ring's dark outline over a pale ground, as over the sky, blended as a bubble draws it.
        set_blend(blend_solid);
        set_color(220, 200, 240);
        draw_rect(300, 150, 200, 180);
        set_color(255, 255, 255);
        set_blend(blend_alpha);
        draw_image(sprites, 400, 240, frame_ring);
        return platform::back_buffer();
    };
    const frame_buffer sharp = draw(scale), soft = stretched(draw(1), scale);
    struct {
        const char *what;
        double top, bottom, from, to;  // rows and the stretch of them holding the edge, in pixels at scale 1
    } edges[] = {
        {"text: the I's stem, its left edge", 108, 118, 99, 108},
        {"bubble: the ring's dark outline on the left, about its centre's height", 230, 250, 336, 340}};
    for (auto [what, top, bottom, from, to] : edges) {
        SCOPED_TRACE(what);
        double now = 0, before = 0;
        const int first = static_cast<int>(top * scale), last = static_cast<int>(bottom * scale);
        const int x0 = static_cast<int>(from * scale), x1 = static_cast<int>(to * scale);
        for (int y = first; y < last; ++y) {
            now += edge_width(sharp, y, x0, x1) / (last - first);
            before += edge_width(soft, y, x0, x1) / (last - first);
        }
        EXPECT_GT(now, 0.5);
        EXPECT_LE(now, 1.5);
        EXPECT_GE(before, 2.0) << "the picture drawn at 1 and stretched, for comparison";
    }
}

}  // namespace
