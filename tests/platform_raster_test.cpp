// The rasterizer's fast paths: rows shared with the worker thread give the same picture as one thread,
// every row is drawn exactly once, unscaled solid rows copied straight land texel for texel, draws
// that pass over a picture's clear parts by its coverage give the same picture as sampling them all,
// the four-lane spans match the scalar loop at every alpha, and the quick row setup gives the plain
// formula's runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game.h"
#include "harness.h"
#include "platform/core/image.h"
#include "platform/core/raster.h"
#include "platform/core/raster_bands.h"
#include "platform/core/raster_rows.h"

namespace {

using platform::draw_state;
using platform::frame_buffer;
using platform::texture_view;

// Puts the number of threads back as it was when the test ends.
class threads_as_before {
  public:
    threads_as_before() : saved_(platform::raster_threads()) {}
    ~threads_as_before() { platform::set_raster_threads(saved_); }

  private:
    int saved_;
};

// A picture with every texel different and alpha varying over the whole range, a clear border and a
// fully clear hole, so blending, the mask threshold and transparent skipping are all exercised.
struct test_picture {
    int width, height;
    std::vector<std::uint32_t> texels;

    test_picture(int w, int h) : width(w), height(h), texels(static_cast<std::size_t>(w) * h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint32_t a = static_cast<std::uint32_t>((x * 7 + y * 3) & 255);
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1) a = 0;
                if (x > w / 3 && x < w / 2 && y > h / 3 && y < h / 2) a = 0;
                const std::uint32_t r = (x * 13) & 255, g = (y * 17) & 255, b = ((x + y) * 5) & 255;
                texels[static_cast<std::size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
            }
    }
    texture_view view() const { return {texels.data(), width, height, width}; }
};

// A frame buffer filled with a busy pattern, so every blend mode has something to mix with.
frame_buffer busy_screen() {
    frame_buffer fb;
    for (int y = 0; y < fb.height; ++y)
        for (int x = 0; x < fb.width; ++x)
            fb.pixels[static_cast<std::size_t>(y) * fb.width + x] =
                0xFF000000u | static_cast<std::uint32_t>((x * 3) & 255) << 16 |
                static_cast<std::uint32_t>((y * 5) & 255) << 8 | static_cast<std::uint32_t>((x ^ y) & 255);
    return fb;
}

struct draw_case {
    std::string name;
    draw_state state;
    bool filtered;
    float x, y;
    bool rect = false;
};

// Every draw large enough to be shared, in each blend mode and transform, some running off the screen.
const draw_case shared_cases[] = {
    {"alpha, turned and scaled, bilinear",
     {blend_alpha, 255, 255, 255, 0.6f, 33.0f, 1.7f, 1.3f},
     true,
     300.5f,
     240.25f},
    {"mask, alpha below 1, scaled", {blend_mask, 255, 255, 255, 0.9f, 0.0f, 2.0f, 2.0f}, true, 100, 80},
    {"mask, nearest, turned", {blend_mask, 255, 255, 255, 1.0f, 200.0f, 1.0f, 1.0f}, false, 320, 240},
    {"solid, unscaled, whole pixels", {blend_solid}, true, 40, 60},
    {"solid, unscaled, half pixels", {blend_solid}, true, 40.5f, 60.5f},
    {"solid, off the left and top", {blend_solid}, true, -10.25f, 10.75f},
    {"light, tinted, scaled", {blend_light, 200, 90, 30, 0.8f, 0.0f, 3.0f, 2.5f}, true, 500, 400},
    {"shade, turned, off the bottom", {blend_shade, 255, 128, 64, 0.9f, 290.0f, 2.2f, 2.2f}, true, 320, 470},
    {"alpha, mirrored", {blend_alpha, 255, 255, 255, 1.0f, 0.0f, -2.0f, 1.5f}, true, 400, 200},
    {"rectangle, turned, alpha", {blend_alpha, 30, 200, 90, 0.7f, 15.0f, 1.0f, 1.0f}, false, 150, 150, true},
};

frame_buffer draw_with_threads(const draw_case &c, int threads) {
    static const test_picture pic(120, 90);
    platform::set_raster_threads(threads);
    frame_buffer fb = busy_screen();
    const platform::paint p = platform::make_paint(c.state);
    if (c.rect)
        platform::raster_rect(fb, c.x, c.y, 180, 110, p);
    else
        platform::raster_picture(fb, pic.view(), c.filtered, 0, c.x, c.y, 60, 45, p);
    return fb;
}

}  // namespace

TEST(raster_threads, shared_draws_match_one_thread_bit_for_bit) {
    threads_as_before restore;
    for (const draw_case &c : shared_cases) {
        SCOPED_TRACE(c.name);
        const frame_buffer alone = draw_with_threads(c, 1);
        EXPECT_TRUE(alone.pixels != busy_screen().pixels) << "the draw should change the screen";
        // Several times over: which rows the worker takes differs from run to run.
        for (int run = 0; run < 20; ++run) {
            const frame_buffer shared = draw_with_threads(c, 2);
            ASSERT_EQ(shared.pixels, alone.pixels) << "run " << run;
        }
    }
}

TEST(raster_threads, every_row_is_drawn_exactly_once) {
    threads_as_before restore;
    struct rows_case {
        int first, end;
        std::int64_t pixels;
    };
    const rows_case cases[] = {
        {0, 480, 640 * 480},                          // the whole screen, shared
        {17, 18, platform::min_shared_pixels * 10},   // one row: never worth a hand-over
        {100, 137, platform::min_shared_pixels},      // just big enough, an odd number of rows
        {100, 137, platform::min_shared_pixels - 1},  // just too small
        {5, 5, 640 * 480},                            // no rows at all
    };
    for (const int threads : {1, 2}) {
        platform::set_raster_threads(threads);
        for (const rows_case &c : cases) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, rows " << c.first << ".." << c.end);
            std::vector<std::atomic<int>> seen(480);
            for (int draw = 0; draw < 50; ++draw)
                platform::draw_rows(
                    c.first, c.end, c.pixels,
                    [](void *context, int first, int end) {
                        auto &counts = *static_cast<std::vector<std::atomic<int>> *>(context);
                        for (int row = first; row < end; ++row) counts[row].fetch_add(1);
                    },
                    &seen);
            for (int row = 0; row < 480; ++row)
                ASSERT_EQ(seen[row].load(), row >= c.first && row < c.end ? 50 : 0) << "row " << row;
        }
    }
}

TEST(raster_threads, thread_count_is_one_or_two) {
    threads_as_before restore;
    const int cases[][2] = {{1, 1}, {2, 2}, {0, 1}, {-3, 1}, {8, 2}};
    for (const auto &[asked, got] : cases) {
        platform::set_raster_threads(asked);
        EXPECT_EQ(platform::raster_threads(), got) << "asked for " << asked;
        EXPECT_EQ(platform::raster_thread_decision().threads, got) << "the decision shown is the one in use";
    }
    // Whichever way the start-up decision went, it is one of the two and says how it was reached.
    const platform::thread_decision d = platform::raster_thread_decision();
    EXPECT_TRUE(d.threads == 1 || d.threads == 2);
    if (d.calibrated) {
        EXPECT_GT(d.one_ms, 0);
        EXPECT_GT(d.two_ms, 0);
    }
}

TEST(raster_copy, unscaled_solid_rows_land_texel_for_texel) {
    // Colours with every alpha, including clear texels: solid draws them all, made opaque.
    const test_picture pic(40, 30);
    struct copy_case {
        float x, y;
        int left, top;  // the screen pixel texel (0, 0) lands on
    };
    const copy_case cases[] = {
        {10, 20, 10, 20},        // whole pixels
        {10.5f, 20.5f, 10, 20},  // a centre exactly on a texel edge takes the texel to its right and below
        {10.6f, 20.4f, 11, 20},  // otherwise the texel the centre falls in
        {-7, -4, -7, -4},        // cut by the left and top edges
        {630, 470, 630, 470},    // cut by the right and bottom edges
    };
    for (const copy_case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "at " << c.x << ", " << c.y);
        frame_buffer fb = busy_screen();
        const frame_buffer before = fb;
        platform::raster_picture(fb, pic.view(), true, 0, c.x, c.y, 0, 0,
                                 platform::make_paint(draw_state{blend_solid}));
        for (int y = 0; y < fb.height; ++y)
            for (int x = 0; x < fb.width; ++x) {
                const int tx = x - c.left, ty = y - c.top;
                const std::size_t at = static_cast<std::size_t>(y) * fb.width + x;
                const std::uint32_t want =
                    tx >= 0 && ty >= 0 && tx < pic.width && ty < pic.height
                        ? pic.texels[static_cast<std::size_t>(ty) * pic.width + tx] | 0xFF000000u
                        : before.pixels[at];
                ASSERT_EQ(fb.pixels[at], want) << "pixel " << x << ", " << y;
            }
    }
}

namespace {

// A ring like the game's bubbles: a thin circle of alpha in a clear square, a hole in the middle, clear
// texels that keep a colour (as pictures saved with colour under their clear parts do), and one lone
// faint texel in each corner, on the picture's very edge.
std::vector<std::uint32_t> ring_texels(int size) {
    std::vector<std::uint32_t> t(static_cast<std::size_t>(size) * size);
    const double mid = (size - 1) / 2.0, radius = size * 0.38;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x - mid, y - mid) - radius;
            const std::uint32_t a = d > -2 && d < 2 ? static_cast<std::uint32_t>(255 - 60 * std::fabs(d)) : 0;
            t[static_cast<std::size_t>(y) * size + x] = a << 24 |
                                                        static_cast<std::uint32_t>(x * 5 & 255) << 16 |
                                                        static_cast<std::uint32_t>(y * 9 & 255) << 8 | 0x40u;
        }
    for (const int at : {0, size - 1, size * (size - 1), size * size - 1}) t[at] = 0x01FF8040u;
    return t;
}

// A size x size picture clear but for a glint: a short streak of visible texels from (i, j), stepping
// (di, dj) `count` times, so that the octagon around what may show is far smaller than the picture.
std::vector<std::uint32_t> glint_texels(int size, int i, int j, int di, int dj, int count) {
    std::vector<std::uint32_t> t(static_cast<std::size_t>(size) * size, 0x00FFFFFFu);
    for (int k = 0; k < count; ++k, i += di, j += dj)
        t[static_cast<std::size_t>(j) * size + i] = static_cast<std::uint32_t>(255 - 9 * k) << 24 |
                                                    static_cast<std::uint32_t>(40 * k & 255) << 16 | 0x80C0u;
    return t;
}

// Pictures with clear parts of every shape, for the coverage's maps.
struct coverage_case {
    std::string name;
    int width, height;
    std::vector<std::uint32_t> texels;
};
std::vector<coverage_case> coverage_cases() {
    std::vector<std::uint32_t> long_strip(300 * 2, 0u);
    long_strip[0] = 0xFF000000u;
    return {{"ring", 40, 40, ring_texels(40)},
            {"a glint across", 40, 40, glint_texels(40, 9, 25, 1, -1, 12)},
            {"a glint down", 40, 40, glint_texels(40, 21, 3, 1, 1, 15)},
            {"one texel at the end of a long strip", 300, 2, long_strip},
            {"all clear", 7, 5, std::vector<std::uint32_t>(35, 0x00FFFFFFu)}};
}

}  // namespace

TEST(raster_coverage, marks_every_position_whose_samples_reach_a_visible_texel) {
    // One visible texel at (i, j) in a 5 x 4 picture: nearest sees it from position (i, j), bilinear
    // from the positions (i .. i + 1, j .. j + 1); every other position stays clear.
    struct lone_case {
        int i, j;
    };
    for (const lone_case c : {lone_case{2, 1}, lone_case{0, 0}, lone_case{4, 3}}) {
        SCOPED_TRACE(::testing::Message() << "texel " << c.i << ", " << c.j);
        std::vector<std::uint32_t> texels(5 * 4, 0x00FFFFFFu);  // clear, yet coloured
        texels[static_cast<std::size_t>(c.j) * 5 + c.i] = 0x01000000u;
        const platform::coverage cover = platform::make_coverage({texels.data(), 5, 4, 5});
        ASSERT_EQ(cover.stride, 6);
        ASSERT_EQ(cover.seen.size(), 6u * 5u);
        for (int cj = 0; cj <= 4; ++cj)
            for (int ci = 0; ci <= 5; ++ci) {
                const bool want = (ci == c.i || ci == c.i + 1) && (cj == c.j || cj == c.j + 1);
                EXPECT_EQ(cover.seen[static_cast<std::size_t>(cj) * 6 + ci] != 0, want) << ci << ", " << cj;
            }
    }
    // A stride wider than the picture: texels past the width are not the picture's.
    std::vector<std::uint32_t> wide = {0, 0, 0xFF000000u, 0, 0, 0};
    const platform::coverage cover = platform::make_coverage({wide.data(), 2, 2, 3});
    for (const std::uint8_t s : cover.seen) EXPECT_EQ(s, 0);
    EXPECT_TRUE(platform::make_coverage({}).seen.empty());
    // No texel clear (a grab of the whole screen): every position may show, and no map is kept.
    const std::vector<std::uint32_t> opaque(6, 0xFF102030u);
    EXPECT_TRUE(platform::make_coverage({opaque.data(), 3, 2, 3}).seen.empty());
}

TEST(raster_coverage, reach_is_the_chessboard_distance_to_the_nearest_position_that_may_show) {
    // Checked against a search of every position, on the ring (a hole and a clear surround, lone texels
    // in the corners), glints, a picture wider than the distances can count (capped at 255), and one
    // that is all clear.
    for (const coverage_case &c : coverage_cases()) {
        SCOPED_TRACE(c.name);
        const platform::coverage cover =
            platform::make_coverage({c.texels.data(), c.width, c.height, c.width});
        const std::uint8_t *reach = cover.reach();
        ASSERT_NE(reach, nullptr);
        const int cols = c.width + 1, rows = c.height + 1;
        for (int j = 0; j < rows; ++j)
            for (int i = 0; i < cols; ++i) {
                int want = 255;
                for (int y = 0; y < rows; ++y)
                    for (int x = 0; x < cols; ++x)
                        if (cover.seen[static_cast<std::size_t>(y) * cols + x])
                            want = std::min(want, std::max(std::abs(x - i), std::abs(y - j)));
                ASSERT_EQ(reach[static_cast<std::size_t>(j) * cols + i], want) << i << ", " << j;
            }
    }
}

TEST(raster_coverage, octagon_is_the_least_around_the_positions_that_may_show) {
    // Checked against the bounds of every position that may show; a picture all clear has none.
    for (const coverage_case &c : coverage_cases()) {
        SCOPED_TRACE(c.name);
        const platform::coverage cover =
            platform::make_coverage({c.texels.data(), c.width, c.height, c.width});
        std::vector<int> want = {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
        bool any = false;
        for (int j = 0; j <= c.height; ++j)
            for (int i = 0; i <= c.width; ++i)
                if (cover.seen[static_cast<std::size_t>(j) * cover.stride + i]) {
                    any = true;
                    int k = 0;
                    for (const int at : {i, j, i + j, i - j}) {
                        want[k] = std::min(want[k], at), want[k + 1] = std::max(want[k + 1], at);
                        k += 2;
                    }
                }
        const platform::coverage::octagon &got = cover.hull;
        EXPECT_EQ(got.empty(), !any);
        if (any) {
            EXPECT_EQ(std::vector({got.i_first, got.i_last, got.j_first, got.j_last, got.sum_first,
                                   got.sum_last, got.diff_first, got.diff_last}),
                      want);
        }
    }
}

TEST(raster_coverage, skipping_clear_parts_changes_no_pixel) {
    threads_as_before restore;
    platform::set_raster_threads(1);
    const int size = 64;
    struct cover_case {
        std::string name;
        draw_state state;
        bool filtered;
        float x, y;
        std::uint32_t outside = 0;
    };
    const cover_case cases[] = {
        {"ring as the bubbles draw it: alpha 0.5, turned and scaled",
         {blend_alpha, 255, 255, 255, 0.5f, 37.0f, 1.4f, 1.4f},
         true,
         300.25f,
         200.75f},
        {"shrunk below one texel per pixel",
         {blend_alpha, 255, 255, 255, 1.0f, 71.0f, 0.6f, 0.6f},
         true,
         40,
         50},
        {"grown, unturned", {blend_alpha, 255, 255, 255, 0.8f, 0.0f, 3.0f, 3.0f}, true, 320, 240},
        {"mirrored and stretched", {blend_alpha, 255, 255, 255, 1.0f, 10.0f, -2.0f, 1.3f}, true, 200, 300},
        {"nearest, turned", {blend_alpha, 255, 255, 255, 1.0f, 123.0f, 1.7f, 1.7f}, false, 420, 260},
        {"nearest, unscaled", {blend_alpha, 255, 255, 255, 0.7f}, false, 100.5f, 90},
        // Unturned rows cross clear runs a run at a time: steps of every size, and mirrored.
        {"unturned, an odd step",
         {blend_alpha, 255, 255, 255, 0.9f, 0.0f, 1.37f, 2.1f},
         true,
         321.3f,
         239.6f},
        {"unturned, shrunk", {blend_light, 255, 255, 255, 1.0f, 0.0f, 0.45f, 0.8f}, true, 100.7f, 380.2f},
        {"unturned, mirrored", {blend_alpha, 255, 255, 255, 1.0f, 0.0f, -2.3f, 1.6f}, true, 500.5f, 120},
        {"unturned mask, grown, nearest",
         {blend_mask, 255, 255, 255, 1.0f, 0.0f, 4.5f, 3.0f},
         false,
         330,
         250},
        // Turned rows cross clear stretches by the reach map: far shrunk, far grown, a quarter turn
        // (no step across the picture's rows), a hair off straight, and the nearest mask.
        {"turned, far shrunk", {blend_alpha, 255, 255, 255, 1.0f, 200.0f, 0.15f, 0.2f}, true, 300, 200},
        {"turned, far grown", {blend_alpha, 255, 255, 255, 0.6f, 11.0f, 7.0f, 6.0f}, true, 310, 250},
        {"a quarter turn", {blend_light, 255, 255, 255, 1.0f, 90.0f, 2.5f, 1.5f}, true, 320, 240},
        {"a hair off straight", {blend_alpha, 255, 255, 255, 1.0f, 0.01f, 3.0f, 3.0f}, true, 320, 240},
        {"mask, nearest, turned", {blend_mask, 255, 255, 255, 1.0f, 33.0f, 3.0f, 3.0f}, false, 320, 240},
        {"mask", {blend_mask, 255, 255, 255, 1.0f, 200.0f, 2.0f, 2.0f}, true, 320, 240},
        {"light, tinted", {blend_light, 200, 90, 30, 0.9f, 300.0f, 2.2f, 2.2f}, true, 320, 240},
        {"shade", {blend_shade, 255, 128, 64, 1.0f, 45.0f, 2.5f, 2.5f}, true, 330, 250},
        {"solid draws the clear parts too",
         {blend_solid, 255, 255, 255, 1.0f, 20.0f, 2.0f, 2.0f},
         true,
         320,
         240},
        {"off the screen's corner", {blend_alpha, 255, 255, 255, 0.5f, 15.0f, 2.0f, 2.0f}, true, 2, 470},
        {"clear white around, as text draws",
         {blend_alpha, 255, 255, 255, 1.0f, 30.0f, 2.0f, 2.0f},
         true,
         320,
         240,
         0x00FFFFFFu},
        {"coloured surround: the coverage is not used",
         {blend_alpha, 255, 255, 255, 1.0f, 30.0f, 2.0f, 2.0f},
         true,
         320,
         240,
         0x80FF0000u},
    };
    // The ring's octagon is the whole picture (a faint texel in each corner); a glint's is a sliver of
    // it, along either diagonal, and a dot's a corner, so most rows are cut short or away before
    // their spans start.
    struct picture_case {
        std::string name;
        std::vector<std::uint32_t> texels;
    };
    const picture_case pictures[] = {{"ring", ring_texels(size)},
                                     {"a glint across", glint_texels(size, 12, 50, 1, -1, 22)},
                                     {"a glint down", glint_texels(size, 30, 4, 1, 1, 25)},
                                     {"a dot near a corner", glint_texels(size, 60, 2, 1, 1, 2)}};
    for (const picture_case &pic : pictures) {
        SCOPED_TRACE(pic.name);
        const texture_view bare{pic.texels.data(), size, size, size};
        const platform::coverage cover = platform::make_coverage(bare);
        texture_view covered = bare;
        covered.cover = &cover;
        std::size_t shown = 0;
        for (const cover_case &c : cases) {
            SCOPED_TRACE(c.name);
            const platform::paint p = platform::make_paint(c.state);
            frame_buffer want = busy_screen(), got = busy_screen();
            platform::raster_picture(want, bare, c.filtered, c.outside, c.x, c.y, size / 2.0, size / 2.0, p);
            platform::raster_picture(got, covered, c.filtered, c.outside, c.x, c.y, size / 2.0, size / 2.0,
                                     p);
            shown += want.pixels != busy_screen().pixels;
            for (std::size_t at = 0; at < want.pixels.size(); ++at)
                ASSERT_EQ(got.pixels[at], want.pixels[at]) << "pixel " << at % 640 << ", " << at / 640;
        }
        // Every draw of the ring shows; a glint or a dot may land off the screen now and then.
        EXPECT_GE(shown, pic.name == "ring" ? std::size(cases) : std::size(cases) - 3);
    }
}

TEST(raster_coverage, a_coverage_of_another_size_is_ignored) {
    const std::vector<std::uint32_t> texels = ring_texels(32);
    const std::vector<std::uint32_t> clear(16 * 16, 0);
    const platform::coverage wrong = platform::make_coverage({clear.data(), 16, 16, 16});  // all clear
    const texture_view bare{texels.data(), 32, 32, 32};
    texture_view mismatched = bare;
    mismatched.cover = &wrong;
    const platform::paint p = platform::make_paint({blend_alpha, 255, 255, 255, 1.0f, 20.0f, 2.0f, 2.0f});
    frame_buffer want = busy_screen(), got = busy_screen();
    platform::raster_picture(want, bare, true, 0, 320, 240, 16, 16, p);
    platform::raster_picture(got, mismatched, true, 0, 320, 240, 16, 16, p);
    EXPECT_EQ(got.pixels, want.pixels);
}

TEST(raster_coverage, image_frames_are_drawn_as_their_texels_are_now) {
    // A picture made clear, drawn once (its coverage then says "nothing shows"), then changed: by a
    // grab, by a write through frame_pixels, and by a write to the texels announced with
    // pixels_changed. Each change must show in the next draw, and only in the frame changed.
    game g;
    const image img = create_image(16, 16, 2, image_filtered);
    auto centre_after = [&](int frame) {
        clear_screen();
        set_blend(blend_alpha);
        set_transform(10, 2, 2);
        draw_image(img, 100, 100, frame);
        set_transform(0, 1, 1);
        return platform::back_buffer().pixels[static_cast<std::size_t>(116) * 640 + 116];
    };
    EXPECT_EQ(centre_after(0), 0xFF000000u);
    EXPECT_EQ(centre_after(1), 0xFF000000u);

    set_blend(blend_solid);
    set_color(20, 200, 60);
    draw_rect(0, 0, 640, 480);
    set_color(255, 255, 255);
    grab_image(img, 0, 0, 0);
    EXPECT_EQ(centre_after(0), 0xFF14C83Cu) << "grabbed";
    EXPECT_EQ(centre_after(1), 0xFF000000u) << "the other frame is still clear";

    platform::image_rec *rec = platform::find_image(img.id);
    std::fill_n(rec->frame_pixels(1), 16 * 16, 0xFF0000FFu);
    EXPECT_EQ(centre_after(1), 0xFF0000FFu) << "written through frame_pixels";

    std::fill(rec->pixels.begin(), rec->pixels.end(), 0u);
    rec->pixels_changed();
    EXPECT_EQ(centre_after(0), 0xFF000000u) << "cleared and announced";
    EXPECT_EQ(centre_after(1), 0xFF000000u) << "cleared and announced";
}

namespace {

// Puts the span width back as it was when the test ends.
class lanes_as_before {
  public:
    lanes_as_before() : saved_(platform::raster_lanes()) {}
    ~lanes_as_before() { platform::set_raster_lanes(saved_); }

  private:
    int saved_;
};

// The vector span widths this processor runs: four, and eight where it has AVX2.
std::vector<int> vector_widths() {
    std::vector<int> widths{4};
    if (platform::widest_raster_lanes() == 8) widths.push_back(8);
    return widths;
}

// busy_screen with the alpha byte varying too, so a pixel a draw must leave alone is seen to stay whole.
frame_buffer busy_screen_any_alpha() {
    frame_buffer fb = busy_screen();
    for (std::size_t at = 0; at < fb.pixels.size(); ++at)
        fb.pixels[at] = (fb.pixels[at] & 0xFFFFFFu) | static_cast<std::uint32_t>((at * 29) & 255) << 24;
    return fb;
}

}  // namespace

TEST(raster_simd, vector_spans_match_the_scalar_loop_bit_for_bit) {
    threads_as_before restore_threads;
    lanes_as_before restore_lanes;
    platform::set_raster_threads(1);
    static const test_picture busy(120, 90);
    const int ring_size = 64;
    const std::vector<std::uint32_t> ring = ring_texels(ring_size);
    const texture_view ring_bare{ring.data(), ring_size, ring_size, ring_size};
    const platform::coverage ring_cover = platform::make_coverage(ring_bare);
    texture_view ring_covered = ring_bare;
    ring_covered.cover = &ring_cover;
    // Fully opaque white but for one clear column: the weight-256 path and long runs of equal texels.
    std::vector<std::uint32_t> white(40 * 30, 0xFFFFFFFFu);
    for (int y = 0; y < 30; ++y) white[static_cast<std::size_t>(y) * 40 + 17] = 0x00FFFFFFu;
    const texture_view white_view{white.data(), 40, 30, 40};
    struct simd_case {
        std::string name;
        texture_view pic;
        draw_state state;
        float x, y;
        std::uint32_t outside = 0;
    };
    const simd_case cases[] = {
        {"alpha, turned and scaled",
         busy.view(),
         {blend_alpha, 255, 255, 255, 0.6f, 33.0f, 1.7f, 1.3f},
         300.5f,
         240.25f},
        {"alpha, tinted, full alpha",
         busy.view(),
         {blend_alpha, 90, 200, 30, 1.0f, 0.0f, 2.0f, 2.0f},
         320,
         240},
        {"alpha, faint", busy.view(), {blend_alpha, 255, 255, 255, 0.02f, 10.0f, 1.5f, 1.5f}, 100, 100},
        {"alpha, mirrored, off the left",
         busy.view(),
         {blend_alpha, 255, 255, 255, 1.0f, 0.0f, -2.0f, 1.5f},
         20,
         200},
        {"alpha, shrunk, off the bottom right",
         busy.view(),
         {blend_alpha, 255, 255, 255, 0.8f, 71.0f, 0.6f, 0.4f},
         630,
         475},
        {"alpha, thin sliver a few pixels wide",
         busy.view(),
         {blend_alpha, 255, 255, 255, 0.9f, 89.0f, 0.05f, 3.0f},
         200,
         200},
        {"ring with its coverage, as the bubbles draw it",
         ring_covered,
         {blend_alpha, 255, 255, 255, 0.5f, 37.0f, 1.4f, 1.4f},
         300.25f,
         200.75f},
        {"ring with its coverage, tinted, grown",
         ring_covered,
         {blend_alpha, 255, 60, 60, 1.0f, 0.0f, 4.0f, 4.0f},
         320,
         240},
        {"ring, clear white around, as text draws",
         ring_covered,
         {blend_alpha, 255, 255, 255, 1.0f, 30.0f, 2.0f, 2.0f},
         320,
         240,
         0x00FFFFFFu},
        {"ring, coloured surround reaching in at the edges",
         ring_bare,
         {blend_alpha, 255, 255, 255, 0.7f, 30.0f, 2.0f, 2.0f},
         320,
         240,
         0x80FF0000u},
        {"opaque white, unturned and grown",
         white_view,
         {blend_alpha, 255, 255, 255, 1.0f, 0.0f, 3.0f, 3.0f},
         300,
         200},
        {"light, tinted, scaled", busy.view(), {blend_light, 200, 90, 30, 0.8f, 0.0f, 3.0f, 2.5f}, 500, 400},
        {"light, bright enough to cap",
         white_view,
         {blend_light, 255, 255, 255, 1.0f, 45.0f, 2.5f, 2.5f},
         320,
         240},
        {"light, ring with its coverage, turned",
         ring_covered,
         {blend_light, 255, 200, 120, 0.9f, 300.0f, 2.2f, 2.2f},
         320,
         240},
        {"mask, turned and scaled",
         busy.view(),
         {blend_mask, 255, 255, 255, 1.0f, 33.0f, 1.7f, 1.3f},
         300,
         240},
        {"mask, tinted, alpha below 1: a higher threshold",
         busy.view(),
         {blend_mask, 90, 200, 30, 0.7f, 200.0f, 2.0f, 2.0f},
         320,
         240},
        {"mask, faint: nothing reaches the threshold",
         busy.view(),
         {blend_mask, 255, 255, 255, 0.3f, 10.0f, 1.5f, 1.5f},
         100,
         100},
        {"mask, ring with its coverage, turned",
         ring_covered,
         {blend_mask, 255, 255, 255, 1.0f, 123.0f, 1.9f, 1.9f},
         320,
         240},
        {"alpha, unturned and unscaled: texels straight from the row",
         busy.view(),
         {blend_alpha, 255, 255, 255, 0.6f},
         300.5f,
         240.25f},
        {"alpha, unscaled, tinted, off the left", busy.view(), {blend_alpha, 90, 200, 30, 1.0f}, 13, 100},
        {"ring with its coverage, unscaled, clear white around, as text draws",
         ring_covered,
         {blend_alpha, 20, 20, 20, 0.46f},
         633,
         240,
         0x00FFFFFFu},
        {"light, faint: many samples of alpha zero",
         busy.view(),
         {blend_light, 255, 255, 255, 0.01f, 20.0f, 2.0f, 2.0f},
         320,
         240},
    };
    for (const simd_case &c : cases) {
        SCOPED_TRACE(c.name);
        const platform::paint p = platform::make_paint(c.state);
        const double hx = c.pic.width / 2.0, hy = c.pic.height / 2.0;
        frame_buffer want = busy_screen_any_alpha();
        platform::set_raster_lanes(0);
        platform::raster_picture(want, c.pic, true, c.outside, c.x, c.y, hx, hy, p);
        if (c.state.blend != blend_mask || c.state.alpha > 0.5f) {
            EXPECT_TRUE(want.pixels != busy_screen_any_alpha().pixels) << "the draw should change the screen";
        }
        for (const int width : vector_widths()) {
            SCOPED_TRACE(::testing::Message() << width << " lanes");
            frame_buffer got = busy_screen_any_alpha();
            platform::set_raster_lanes(width);
            ASSERT_EQ(platform::raster_lanes(), width);
            platform::raster_picture(got, c.pic, true, c.outside, c.x, c.y, hx, hy, p);
            for (std::size_t at = 0; at < want.pixels.size(); ++at)
                ASSERT_EQ(got.pixels[at], want.pixels[at]) << "pixel " << at % 640 << ", " << at / 640;
        }
    }
}

namespace {

using platform::raster_detail::row_run;

// Every row of a draw, as the quick row setup and the plain reference work it out: the same rows
// shown, the same ends and the same texel coordinates at the first pixel.
void expect_rows_match(const platform::raster_detail::mapping &m) {
    const platform::raster_detail::row_walker walker(m, 640);
    for (int py = 0; py < 480; ++py) {
        row_run want, got;
        const bool shows = platform::raster_detail::direct_row_run(m, 640, py, want);
        ASSERT_EQ(walker(py, got), shows) << "row " << py;
        if (!shows) continue;
        ASSERT_EQ(got.first, want.first) << "row " << py;
        ASSERT_EQ(got.last, want.last) << "row " << py;
        ASSERT_EQ(got.u, want.u) << "row " << py;
        ASSERT_EQ(got.v, want.v) << "row " << py;
    }
}

platform::raster_detail::mapping mapping_of(double x, double y, double w, double h, float turn, float sx,
                                            float sy) {
    draw_state s{blend_alpha, 255, 255, 255, 1.0f, turn, sx, sy};
    return platform::raster_detail::make_mapping(x, y, w / 2, h / 2, w, h, platform::make_paint(s));
}

}  // namespace

TEST(raster_rows, quick_row_setup_matches_the_plain_formula) {
    struct rows_case {
        std::string name;
        double x, y, w, h;
        float turn, sx, sy;
    };
    // Ends that fall exactly on pixel edges and centres, where rounding the other way shows.
    const rows_case cases[] = {
        {"unturned, whole pixels", 100, 100, 40, 30, 0, 1, 1},
        {"unturned, half pixels", 100.5, 100.5, 40, 30, 0, 1, 1},
        {"grown, quarter pixels", 10.25, 20.75, 41, 33, 0, 2, 2},
        {"a quarter turn: no step across", 320, 240, 50, 20, 90, 1, 1},
        {"half and three quarter turns, grown", 320.5, 240, 50, 21, 180, 3, 3},
        {"three quarters", 319.5, 240.5, 17, 64, 270, 1.5f, 1.5f},
        {"mirrored", 320, 240, 60, 40, 0, -1, 1},
        {"mirrored both ways, turned", 320, 240, 60, 40, 30, -2.5f, -0.75f},
        {"an eighth", 320, 240, 124, 124, 45, 1, 1},
        {"nearly a whole turn", 200.125, 150, 124, 124, 359.999f, 2, 2},
        {"shrunk to the least drawn", 320, 240, 640, 480, 10, 1 / 65536.0f, 1 / 65536.0f},
        {"a sliver", 200, 200, 120, 90, 89, 0.05f, 3},
        {"one texel, grown", 50.5, 60.5, 1, 1, 17, 9, 9},
        {"one texel, unscaled", 50, 60, 1, 1, 0, 1, 1},
        {"off the left and top", -30.5, -20.25, 124, 124, 33, 1.4f, 1.4f},
        {"off the right and bottom", 660, 495, 124, 124, 300, 1.1f, 1.1f},
        {"far off the screen", -5000, 8000, 124, 124, 12, 2, 2},
        {"wider than the screen", 320, 240, 4000, 30, 3, 1, 1},
    };
    for (const rows_case &c : cases) {
        SCOPED_TRACE(c.name);
        expect_rows_match(mapping_of(c.x, c.y, c.w, c.h, c.turn, c.sx, c.sy));
    }
    // And a seeded sweep over positions, sizes, turns and scales, often on quarter pixels and round
    // numbers where the ends are exact.
    std::mt19937 rng(7);
    auto pick = [&](std::initializer_list<double> from) {
        return *(from.begin() +
                 std::uniform_int_distribution<int>(0, static_cast<int>(from.size()) - 1)(rng));
    };
    auto any = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int k = 0; k < 400; ++k) {
        const bool round = k % 2 == 0;
        const double x = round ? std::floor(any(-80, 720)) + pick({0, 0.25, 0.5, 0.75}) : any(-80, 720);
        const double y = round ? std::floor(any(-80, 560)) + pick({0, 0.25, 0.5, 0.75}) : any(-80, 560);
        const double w = pick({1, 2, 7, 58, 124, 300}), h = pick({1, 3, 49, 124, 200});
        const auto turn = static_cast<float>(round ? pick({0, 45, 90, 180, 270, 30, 60}) : any(-720, 720));
        const auto sx = static_cast<float>(round ? pick({1, 2, 0.5, -1, 1.25, 3}) : any(-4, 4));
        const auto sy = static_cast<float>(round ? pick({1, 2, 0.5, -2, 0.75}) : any(-4, 4));
        SCOPED_TRACE(::testing::Message() << "at " << x << ", " << y << " size " << w << " x " << h
                                          << " turn " << turn << " scale " << sx << " x " << sy);
        if (sx == 0 || sy == 0) continue;
        expect_rows_match(mapping_of(x, y, w, h, turn, sx, sy));
    }
}

TEST(raster_paint, alpha_table_is_the_product_rounded_half_up_and_its_sum_agrees) {
    // Every thousandth, the edges where 255 * alpha meets one half, and values a float only nearly holds.
    std::vector<float> alphas;
    for (int k = 0; k <= 1000; ++k) alphas.push_back(static_cast<float>(k) / 1000);
    for (const float a :
         {1 / 512.0f, 1 / 510.0f, std::nextafter(1 / 510.0f, 0.0f), 0.5f, std::nextafter(0.5f, 1.0f),
          std::nextafter(1.0f, 0.0f), 1e-30f, 0.1f, 1 / 3.0f, 2 / 3.0f})
        alphas.push_back(a);
    int by_sum = 0;
    for (const float a : alphas) {
        SCOPED_TRACE(::testing::Message() << "alpha " << a);
        const platform::paint p = platform::make_paint(draw_state{blend_alpha, 255, 255, 255, a});
        for (int c = 0; c < 256; ++c) {
            const double product = c * static_cast<double>(a);
            ASSERT_EQ(p.alpha[c], static_cast<int>(std::floor(product + 0.5))) << "texel alpha " << c;
            if (p.alpha_by_sum) {
                ASSERT_EQ((c * p.alpha_k + p.alpha_bias) >> 15, p.alpha[c]) << "texel alpha " << c;
            }
        }
        by_sum += p.alpha_by_sum;
    }
    // The four-lane spans lean on the sum: it should be there nearly always.
    EXPECT_EQ(by_sum, static_cast<int>(alphas.size()));
}

TEST(raster_simd, spans_match_the_scalar_loop_at_every_alpha) {
    threads_as_before restore_threads;
    lanes_as_before restore_lanes;
    platform::set_raster_threads(1);
    static const test_picture busy(60, 40);
    for (const int blend : {blend_alpha, blend_light})
        for (int k = 0; k <= 100; ++k) {
            const float alpha = static_cast<float>(k) / 100;
            SCOPED_TRACE(::testing::Message() << "blend " << blend << " alpha " << alpha);
            const platform::paint p =
                platform::make_paint(draw_state{blend, 255, 220, 180, alpha, 21.0f, 1.5f, 1.5f});
            frame_buffer want = busy_screen_any_alpha();
            platform::set_raster_lanes(0);
            platform::raster_picture(want, busy.view(), true, 0, 200.5, 150.25, 30, 20, p);
            for (const int width : vector_widths()) {
                frame_buffer got = busy_screen_any_alpha();
                platform::set_raster_lanes(width);
                platform::raster_picture(got, busy.view(), true, 0, 200.5, 150.25, 30, 20, p);
                ASSERT_TRUE(got.pixels == want.pixels) << width << " lanes";
            }
        }
}
