// The drawing core: blend arithmetic, the mask threshold, turning and scaling about the handle, nearest and
// bilinear sampling, grabbing, PNG loading, fonts and text, the draw log, and draws that must not crash.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/font.h"
#include "platform/core/image.h"
#include "platform/core/raster.h"
#include "platform/core/raster_bands.h"
#include "platform/core/renderer.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// A colour without its alpha byte. Screen reads and expectations compare as these triples, so a
// pixel's alpha never decides a test here.
struct rgb {
    int r, g, b;
    bool operator==(const rgb &) const = default;
};

// Prints a triple, so a failed comparison of two colours shows both values in gtest's message.
std::ostream &operator<<(std::ostream &os, const rgb &c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// Packs one 0xAARRGGBB word. The alpha goes in the top byte, which is the byte the texel cases
// below change, for example 127 against 128 at the mask threshold.
std::uint32_t argb(int a, int r, int g, int b) {
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// Keeps only the low three bytes of a 0xAARRGGBB word, so an opaque and a clear texel of the same
// colour give equal triples.
rgb colour_of(std::uint32_t c) { return {int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255)}; }

// Reads the back buffer row by row with a stride of screen_width. Nothing checks the bounds, so
// callers keep x and y on the screen.
rgb screen(int x, int y) { return colour_of(platform::back_buffer().pixels[y * platform::screen_width + x]); }

// Writes an opaque pixel straight into the back buffer, without the draw state, the blend or the
// draw log.
void paint_screen(int x, int y, rgb c) {
    platform::back_buffer().pixels[y * platform::screen_width + x] = argb(255, c.r, c.g, c.b);
}

// Paints every pixel, to set a known background. The blend cases need it because their results
// depend on the colour already there.
void fill_screen(rgb c) {
    for (int y = 0; y < platform::screen_height; ++y)
        for (int x = 0; x < platform::screen_width; ++x) paint_screen(x, y, c);
}

// Each channel within `tolerance` of the expected value.
::testing::AssertionResult near_colour(rgb got, rgb want, int tolerance = 1) {
    // The tolerance absorbs rounding in the blend arithmetic. For example, red 200 times a tint of
    // 128 out of 255 gives 100.39, which the core may store as 100 or 101.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    // The failure message carries both triples, and SCOPED_TRACE in the callers adds which case
    // failed.
    return ::testing::AssertionFailure() << "got " << got << ", want " << want;
}

// --- PNG files made here with libpng, so the loader is checked against an independent writer.

struct png_spec {
    // Written straight into IHDR. Width and height must be positive, or libpng reports an error
    // and encode returns no bytes.
    int width, height;
    int colour_type;  // PNG_COLOR_TYPE_*
    int bit_depth;
    // encode takes the bytes per row as data.size() / height, so data must hold exactly height
    // rows of equal length. A 2 x 1 RGB picture at depth 8 is 6 bytes, and a 3-wide 1-bit grey row
    // is 1 byte.
    std::vector<unsigned char> data;                // rows packed as the colour type and depth say
    // Written as PLTE only when not empty. Each pixel byte of a palette picture indexes this list.
    std::vector<png_color> palette = {};            // for palette pictures
    // Alpha per palette entry, from index 0 up. Entries past its end stay opaque, which the
    // palette case below relies on.
    std::vector<unsigned char> palette_alpha = {};  // tRNS for palette pictures
    // At most the first colour is used, passed to libpng as the one colour key of the tRNS chunk.
    std::vector<png_color_16> colour_key = {};      // tRNS for grey and RGB pictures: one colour
};

// libpng's write callback. The io pointer is the output vector passed to png_set_write_fn, and
// each call appends the bytes libpng produced.
void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto *out = static_cast<std::vector<unsigned char> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Encodes a spec with libpng itself, so the loader under test never reads bytes made by its own
// code. On any libpng error it records a test failure and returns an empty vector, which later
// loads then reject.
std::vector<unsigned char> encode(const png_spec &spec) {
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by a longjmp back here. The structs are freed on that path too, and
    // the bytes written so far are dropped.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "test picture could not be encoded";
        return {};
    }
    // Sends the output to the callback instead of a file, so the whole PNG ends up in `out`.
    png_set_write_fn(png, &out, append_bytes, nullptr);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bit_depth, spec.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette and transparency chunks must be set before png_write_info, which writes every
    // chunk that comes before the image data.
    if (!spec.palette.empty()) png_set_PLTE(png, info, spec.palette.data(), int(spec.palette.size()));
    if (!spec.palette_alpha.empty())
        png_set_tRNS(png, info, spec.palette_alpha.data(), int(spec.palette_alpha.size()), nullptr);
    if (!spec.colour_key.empty()) png_set_tRNS(png, info, nullptr, 0, spec.colour_key.data());
    png_write_info(png, info);
    // For example, 2 x 2 palette data of 4 bytes gives 2 bytes per row.
    const std::size_t row_bytes = spec.data.size() / spec.height;
    for (int y = 0; y < spec.height; ++y)
        png_write_row(png, const_cast<unsigned char *>(spec.data.data() + y * row_bytes));
    // Finishes the image data and writes the closing IEND chunk. A file without it is one of the
    // cut-off cases the loader must reject.
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An RGBA picture from 0xAARRGGBB texels, row by row.
std::vector<unsigned char> rgba_png(int w, int h, const std::vector<std::uint32_t> &texels) {
    // The spec starts with empty data, which is filled below, four bytes per texel.
    png_spec spec{w, h, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}};
    for (std::uint32_t t : texels) {
        // PNG stores RGBA as red, green, blue, then alpha, while the texels carry alpha in the top
        // byte. The loop reorders them, so argb(100, 10, 20, 30) becomes the bytes 10, 20, 30,
        // 100.
        spec.data.push_back((t >> 16) & 255);
        spec.data.push_back((t >> 8) & 255);
        spec.data.push_back(t & 255);
        spec.data.push_back(t >> 24);
    }
    return encode(spec);
}

// Headless core, a clean draw state, and the embedded files a test registers kept alive for it.
class draw_test : public ::testing::Test {
  protected:
    // Each test starts from a fresh headless core. Later tests show this resets images, ids, fonts
    // and the draw state to white, opaque, mask blend and no transform.
    void SetUp() override { platform::install_headless(); }

    // Registers bytes under a game path, then loads them. The bytes are moved into files_, a
    // deque, whose push_back keeps every earlier element where it is, so pointers handed to
    // register_embedded before stay valid.
    image embed_and_load(const std::string &name, std::vector<unsigned char> bytes, int flags) {
        files_.push_back(std::move(bytes));
        register_embedded(name, files_.back().data(), files_.back().size());
        return load_image(name, flags);
    }

    // An unmasked picture of the given texels, so alpha and colour reach the rasterizer as they are.
    image picture(int w, int h, const std::vector<std::uint32_t> &texels, int flags = 0) {
        // The name counts the files held so far, so two pictures in one test get different paths.
        // After files_.clear() the numbering starts again from 0.
        return embed_and_load("graphx\\test" + std::to_string(files_.size()) + ".png", rgba_png(w, h, texels),
                              flags);
    }

    // Owns every embedded file's bytes for as long as the fixture lives, or until a test clears it
    // along with a reinstall.
    std::deque<std::vector<unsigned char>> files_;
};

// --- blend modes

TEST_F(draw_test, draw_blend_modes_combine_colour_and_destination) {
    // One blend case: a 4 x 4 picture of one texel, drawn with the given tint and alpha over a
    // screen filled with dst. For example, alpha at 0.25 gives 40 + 0.25 × (200 − 40) = 80, 80 +
    // 0.25 × (100 − 80) = 85 and 120 + 0.25 × (40 − 120) = 100. Light at alpha 0.5 adds half the
    // colour: 250 + 20 = 270 saturates to 255. Shade at alpha 0.5 goes halfway from 200 to 200 ×
    // 128 / 255 ≈ 100, giving 150.
    struct {
        const char *what;
        int blend;
        std::uint32_t texel;
        rgb tint;
        float alpha;
        rgb dst;
        rgb want;
    } cases[] = {
        {"mask writes the colour",
         blend_mask,
         argb(255, 200, 100, 50),
         {255, 255, 255},
         1,
         {10, 20, 30},
         {200, 100, 50}},
        {"mask multiplies by the tint",
         blend_mask,
         argb(255, 200, 100, 50),
         {128, 255, 0},
         1,
         {10, 20, 30},
         {100, 100, 0}},
        {"mask skips alpha 0.49",
         blend_mask,
         argb(255, 200, 100, 50),
         {255, 255, 255},
         0.49f,
         {10, 20, 30},
         {10, 20, 30}},
        {"mask draws at alpha 0.5",
         blend_mask,
         argb(255, 200, 100, 50),
         {255, 255, 255},
         0.5f,
         {10, 20, 30},
         {200, 100, 50}},
        {"mask skips picture alpha 127",
         blend_mask,
         argb(127, 200, 100, 50),
         {255, 255, 255},
         1,
         {10, 20, 30},
         {10, 20, 30}},
        {"mask draws picture alpha 128",
         blend_mask,
         argb(128, 200, 100, 50),
         {255, 255, 255},
         1,
         {10, 20, 30},
         {200, 100, 50}},
        {"solid writes even a clear texel",
         blend_solid,
         argb(0, 90, 80, 70),
         {255, 255, 255},
         1,
         {10, 20, 30},
         {90, 80, 70}},
        {"solid ignores the alpha",
         blend_solid,
         argb(255, 90, 80, 70),
         {255, 255, 255},
         0.1f,
         {10, 20, 30},
         {90, 80, 70}},
        {"alpha mixes by the alpha",
         blend_alpha,
         argb(255, 200, 100, 40),
         {255, 255, 255},
         0.25f,
         {40, 80, 120},
         {80, 85, 100}},
        {"alpha mixes by the picture alpha",
         blend_alpha,
         argb(51, 255, 0, 0),
         {255, 255, 255},
         1,
         {0, 0, 255},
         {51, 0, 204}},
        {"alpha multiplies both alphas",
         blend_alpha,
         argb(102, 255, 255, 255),
         {255, 255, 255},
         0.5f,
         {0, 0, 0},
         {51, 51, 51}},
        {"alpha tints before mixing",
         blend_alpha,
         argb(255, 255, 255, 255),
         {10, 10, 10},
         0.6f,
         {200, 200, 200},
         {86, 86, 86}},
        {"alpha 0 leaves the screen",
         blend_alpha,
         argb(255, 255, 255, 255),
         {255, 255, 255},
         0,
         {7, 8, 9},
         {7, 8, 9}},
        {"light adds and saturates",
         blend_light,
         argb(255, 200, 100, 40),
         {255, 255, 255},
         0.5f,
         {100, 200, 250},
         {200, 250, 255}},
        {"light adds the tinted colour",
         blend_light,
         argb(255, 200, 200, 200),
         {255, 0, 128},
         1,
         {10, 10, 10},
         {210, 10, 110}},
        {"shade multiplies",
         blend_shade,
         argb(255, 128, 255, 0),
         {255, 255, 255},
         1,
         {200, 100, 50},
         {100, 100, 0}},
        {"shade is weighted by alpha",
         blend_shade,
         argb(255, 128, 255, 0),
         {255, 255, 255},
         0.5f,
         {200, 100, 50},
         {150, 100, 25}},
    };
    // The other cases follow the same arithmetic. Texel alpha 51 is 0.2, giving red 51 and blue
    // 255 × 0.8 = 204. Alphas 0.4 and 0.5 multiply to 0.2, giving 51. A tint of 10 turns white
    // into 10, and mixing that at 0.6 over 200 gives 200 − 114 = 86. In the mask cases 0.49 and
    // texel alpha 127 (0.498) fall below the 0.5 threshold, while 0.5 and 128 (0.502) draw.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Reinstalling resets the core for each case, so one case's blend, tint, alpha and picture
        // ids cannot leak into the next.
        platform::install_headless();
        files_.clear();
        // Drawn with its top-left corner at (10, 10), the picture covers pixels 10 to 13 on both
        // axes.
        const image img = picture(4, 4, std::vector<std::uint32_t>(16, c.texel));
        fill_screen(c.dst);
        set_blend(c.blend);
        set_color(c.tint.r, c.tint.g, c.tint.b);
        set_alpha(c.alpha);
        draw_image(img, 10, 10, 0);
        // (11, 12) lies well inside the picture. (14, 12) is the first column past its right edge
        // and (11, 9) the row above it, so those two must still hold the background exactly.
        EXPECT_TRUE(near_colour(screen(11, 12), c.want));
        EXPECT_EQ(screen(14, 12), c.dst) << "right of the picture";
        EXPECT_EQ(screen(11, 9), c.dst) << "above the picture";
    }
}

TEST_F(draw_test, draw_rect_covers_pixels_whose_centres_fall_inside) {
    fill_screen({0, 0, 0});
    set_blend(blend_solid);
    set_color(250, 0, 0);
    draw_rect(10.5f, 20, 3, 2);
    for (int x = 8; x < 16; ++x)
        for (int y = 18; y < 24; ++y) {
            const bool inside = x >= 10 && x <= 12 && y >= 20 && y <= 21;
            EXPECT_EQ(screen(x, y), (inside ? rgb{250, 0, 0} : rgb{0, 0, 0})) << x << ", " << y;
        }
}

// Larger than the screen on both axes, so every pixel is covered. Halfway from the grey 100 to the
// colour gives 100 + 0.5 × (80 − 100) = 90, 60 and 125, the same at the corners and the centre.
TEST_F(draw_test, draw_rect_larger_than_the_screen_washes_all_of_it) {
    fill_screen({100, 100, 100});
    set_blend(blend_alpha);
    set_color(80, 20, 150);
    set_alpha(0.5f);
    // Both the picture and the rectangle are clipped to the screen. The corners checked below are
    // (0, 0) and (639, 479).
    draw_rect(0, 0, 1024, 768);
    for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 479}, {639, 479}, {320, 240}})
        EXPECT_TRUE(near_colour(screen(x, y), {90, 60, 125})) << x << ", " << y;
}

// A quarter turn clockwise, with y growing down, sends the width of 10 down the screen and the
// height of 2 to the left. The rectangle therefore covers columns 98 and 99 and rows 100 to 109.
// The colour is the white left by the reset.
TEST_F(draw_test, draw_rect_turns_about_its_top_left_corner) {
    set_blend(blend_solid);
    set_transform(90, 1, 1);
    draw_rect(100, 100, 10, 2);  // turned clockwise: hangs down from (100, 100), to its left
    EXPECT_EQ(screen(98, 100), (rgb{255, 255, 255}));
    EXPECT_EQ(screen(99, 109), (rgb{255, 255, 255}));
    // Column 100 is right of the turned rectangle, column 97 is left of it, and row 110 is just
    // below its end.
    EXPECT_EQ(screen(100, 105), (rgb{0, 0, 0}));
    EXPECT_EQ(screen(97, 105), (rgb{0, 0, 0}));
    EXPECT_EQ(screen(99, 110), (rgb{0, 0, 0}));
}

// --- turning and scaling about the handle

TEST_F(draw_test, draw_transform_places_a_marked_texel_about_the_handle) {
    // A 4 x 2 green picture whose texel (3, 0) is red, drawn with its handle on (100, 100).
    std::vector<std::uint32_t> texels(8, argb(255, 0, 200, 0));
    // Texel index 3 is (3, 0), the top-right texel. A single red texel shows where each transform
    // sends that corner.
    texels[3] = argb(255, 255, 0, 0);
    // The red list is every pixel expected to be red, counted over the 40 x 40 square around the
    // handle, so a stray extra red pixel also fails. green is one pixel of the rest of the
    // picture, checking that it was drawn at all.
    struct {
        const char *what;
        float rotation, sx, sy;
        bool mid_handle;
        std::vector<std::pair<int, int>> red;
        std::pair<int, int> green;  // a pixel of the rest of the picture
    } cases[] = {
        {"plain", 0, 1, 1, false, {{103, 100}}, {102, 100}},
        {"quarter turn clockwise", 90, 1, 1, false, {{99, 103}}, {99, 102}},
        {"half turn", 180, 1, 1, false, {{96, 99}}, {97, 99}},
        {"quarter turn back", -90, 1, 1, false, {{100, 96}}, {100, 97}},
        {"three quarters is a quarter back", 270, 1, 1, false, {{100, 96}}, {100, 97}},
        {"scale 2 about the centre", 0, 2, 2, true, {{102, 98}, {103, 98}, {102, 99}, {103, 99}}, {101, 99}},
        {"scale 2 and 1 about the centre", 0, 2, 1, true, {{102, 99}, {103, 99}}, {101, 99}},
        {"turned and scaled about the centre",
         90,
         2,
         2,
         true,
         {{100, 102}, {101, 102}, {100, 103}, {101, 103}},
         {100, 101}},
        {"mirrored", 0, -1, 1, false, {{96, 100}}, {97, 100}},
    };
    // Worked example: with the handle at the top-left corner, the red texel's centre is at (3.5,
    // 0.5). A quarter turn maps (x, y) to (−y, x), which is (−0.5, 3.5), pixel (99, 103). A half
    // turn gives (−3.5, −0.5), pixel (96, 99). Scaling by 2 about the mid handle (2, 1) moves the
    // centre to (1.5, −0.5) × 2 = (3, −1) and paints the 2 x 2 block at (102..103, 98..99).
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::install_headless();
        files_.clear();
        const image img = picture(4, 2, texels, 0);
        // Must come before draw_image, so the handle moves to the picture's centre (2, 1) before
        // the transform is applied about it.
        if (c.mid_handle) mid_handle_image(img);
        set_transform(c.rotation, c.sx, c.sy);
        draw_image(img, 100, 100, 0);
        int red_count = 0;
        for (int y = 80; y < 120; ++y)
            for (int x = 80; x < 120; ++x) red_count += screen(x, y) == rgb{255, 0, 0};
        EXPECT_EQ(red_count, int(c.red.size()));
        for (auto [x, y] : c.red) EXPECT_EQ(screen(x, y), (rgb{255, 0, 0})) << x << ", " << y;
        EXPECT_EQ(screen(c.green.first, c.green.second), (rgb{0, 200, 0}));
    }
}

// Unscaled and unturned, each texel lands on exactly one pixel even with filtering on. Column 205
// is the last of the picture, so (199, 300) and (206, 304) are the first pixels outside it on the
// left and the right.
TEST_F(draw_test, draw_unscaled_picture_lands_pixel_for_pixel) {
    std::vector<std::uint32_t> texels;
    // The colours differ per texel so that a shift by one pixel fails. No texel is pure black, so
    // the mask clears none of them.
    for (int i = 0; i < 30; ++i) texels.push_back(argb(255, i * 8, 255 - i * 8, i));
    const image img = picture(6, 5, texels, image_filtered | image_masked);
    draw_image(img, 200, 300, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(screen(200 + x, 300 + y), colour_of(texels[y * 6 + x]));
    EXPECT_EQ(screen(199, 300), (rgb{0, 0, 0}));
    EXPECT_EQ(screen(206, 304), (rgb{0, 0, 0}));
}

// Texel 0 is red and texel 1 is blue, and the solid blend writes whatever the sampler returns.
TEST_F(draw_test, draw_filtered_pictures_blend_neighbours_only_when_transformed) {
    // Red beside blue, drawn solid so the sampled colour is written as it is.
    const std::vector<std::uint32_t> texels = {argb(255, 255, 0, 0), argb(255, 0, 0, 255)};
    // Pixel x at row 10 is compared with want, to a tolerance of 2.
    struct {
        const char *what;
        int flags;
        float rotation, sx;
        float at;  // where the picture's top-left corner is drawn
        int x;
        rgb want;
    } cases[] = {
        {"unfiltered scaled takes the nearest texel", 0, 0, 2, 10, 11, {255, 0, 0}},
        {"unfiltered scaled, second texel", 0, 0, 2, 10, 12, {0, 0, 255}},
        {"filtered scaled mixes a quarter of the neighbour", image_filtered, 0, 2, 10, 11, {191, 0, 64}},
        {"filtered scaled, three quarters", image_filtered, 0, 2, 10, 12, {64, 0, 191}},
        {"filtered scaled fades into black outside", image_filtered, 0, 2, 10, 10, {191, 0, 0}},
        {"filtered unscaled stays exact", image_filtered, 0, 1, 10, 10, {255, 0, 0}},
        {"filtered unscaled at a half pixel stays sharp", image_filtered, 0, 1, 10.5f, 10, {255, 0, 0}},
        {"filtered unscaled at a half pixel, second texel", image_filtered, 0, 1, 10.5f, 11, {0, 0, 255}},
        {"filtered whole turn at a half pixel stays sharp", image_filtered, 360, 1, 10.5f, 11, {0, 0, 255}},
        {"filtered quarter turn at a half pixel mixes", image_filtered, 90, 1, 10.5f, 10, {127, 0, 0}},
        {"unfiltered quarter turn at a half pixel stays sharp", 0, 90, 1, 10.5f, 10, {255, 0, 0}},
    };
    // Scaled by 2 from x = 10, the picture spans 10 to 14, and pixel centre c samples the picture
    // at (c − 10) / 2. Pixel 11 samples 0.75, a quarter of the way from the red centre at 0.5 to
    // the blue centre at 1.5, giving 191, 0, 64. Pixel 12 samples 1.25, giving 64, 0, 191. Pixel
    // 10 samples 0.25, between clear black outside and red, giving 191, 0, 0. Unscaled at 10.5, or
    // turned a whole turn, the texels stay sharp rather than being mixed, while a quarter turn at
    // 10.5 is mixed down to 127.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        platform::install_headless();
        files_.clear();
        const image img = picture(2, 1, texels, c.flags);
        set_blend(blend_solid);
        set_transform(c.rotation, c.sx, 1);
        draw_image(img, c.at, 10, 0);
        // The tolerance of 2 absorbs rounding in the bilinear weights, such as 0.75 × 255 =
        // 191.25.
        EXPECT_TRUE(near_colour(screen(c.x, 10), c.want, 2));
    }
}

// The filtered coverage is multiplied by the alpha and then compared with the mask threshold.
// Texel 1 is fully clear, so only the texel alpha, not a colour, decides.
TEST_F(draw_test, draw_mask_threshold_applies_after_filtering) {
    // Opaque white beside clear: scaled by 2 the coverage falls 3/4, 3/4, 1/4, 0 across pixels 10..13.
    const std::vector<std::uint32_t> texels = {argb(255, 255, 255, 255), argb(0, 0, 0, 0)};
    // drawn[i] says whether pixel 10 + i is expected to change from black.
    struct {
        float alpha;
        bool drawn[4];
    } cases[] = {
        {1.0f, {true, true, false, false}},
        {0.6f, {false, false, false, false}},  // 0.75 x 0.6 = 0.45
        {0.7f, {true, true, false, false}},    // 0.75 x 0.7 = 0.525
    };
    // Pixel centres 10.5 to 13.5 sample 0.25, 0.75, 1.25 and 1.75, giving coverages 3/4, 3/4, 1/4
    // and 0. At alpha 1 the first two pass 0.5. At 0.6 they fall to 0.45 and none draw. At 0.7
    // they reach 0.525 and draw.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.alpha);
        platform::install_headless();
        files_.clear();
        const image img = picture(2, 1, texels, image_filtered);
        set_transform(0, 2, 1);
        set_alpha(c.alpha);
        draw_image(img, 10, 10, 0);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ((screen(10 + i, 10) != rgb{0, 0, 0}), c.drawn[i]) << "pixel " << 10 + i;
    }
}

// --- images: handles, flags, grabbing

TEST_F(draw_test, draw_create_image_flags_and_handles) {
    // The automatic flags are added to images made without explicit flags. Every created image
    // also carries image_dynamic, as the checks below show.
    set_auto_image_flags(image_masked | image_filtered);
    // 10 frames of 124 x 124. Frame 9 is the last, read blank below.
    const image a = create_image(124, 124, 10);
    set_auto_mid_handle(true);
    // Explicit flags replace the automatic ones (b gets no image_masked). The automatic mid handle
    // places its handle at 425 / 2 = 212.5 and 336 / 2 = 168.
    const image b = create_image(425, 336, 1, image_filtered);
    set_auto_mid_handle(false);
    // Made after the automatic mid handle was turned off, so c keeps its handle at 0.
    const image c = create_image(3, 3);

    // Ids are handed out in order from 1 in a fresh core.
    EXPECT_EQ(a.id, 1);
    EXPECT_EQ(b.id, 2);
    EXPECT_EQ(c.id, 3);
    const platform::image_info ia = platform::describe_image(a), ib = platform::describe_image(b);
    EXPECT_EQ(ia.flags, image_masked | image_filtered | image_dynamic);
    EXPECT_EQ(ia.frames, 10);
    EXPECT_EQ(ia.handle_x, 0);
    EXPECT_EQ(ib.flags, image_filtered | image_dynamic);
    EXPECT_EQ(ib.handle_x, 212.5f);
    EXPECT_EQ(ib.handle_y, 168.0f);
    EXPECT_EQ(platform::describe_image(c).handle_x, 0);
    EXPECT_EQ(platform::image_pixel(a, 9, 123, 123), 0u) << "blank frames are clear black";

    // A 3-pixel width gives a half-pixel handle: 3 / 2 = 1.5.
    mid_handle_image(c);
    EXPECT_EQ(platform::describe_image(c).handle_x, 1.5f);

    ::testing::internal::CaptureStderr();
    // A zero width, a negative height, zero frames and a size too large all fail with id 0. The
    // stderr output of these failures is captured and dropped.
    for (auto [w, h, f] : {std::tuple{0, 5, 1}, {5, -1, 1}, {5, 5, 0}, {100000, 100000, 10}})
        EXPECT_EQ(create_image(w, h, f).id, 0) << w << " x " << h << " x " << f;
    ::testing::internal::GetCapturedStderr();
    // Four failed creations leave the counter after c, so the next success gets 4.
    EXPECT_EQ(create_image(1, 1).id, 4) << "ids are not reused after a failure";
}

// Only pure black becomes clear in a masked grab. (1, 0, 0) differs by one and stays opaque.
TEST_F(draw_test, draw_grab_copies_the_screen_and_masks_black) {
    paint_screen(0, 0, {0, 0, 0});
    paint_screen(1, 0, {1, 0, 0});
    paint_screen(0, 1, {10, 20, 30});
    paint_screen(1, 1, {255, 255, 255});
    // Two frames, so a grab into frame 1 can be checked not to touch frame 0.
    const image masked_img = create_image(3, 2, 2, image_masked);
    const image plain_img = create_image(3, 2, 1, 0);
    grab_image(masked_img, 0, 0, 1);
    grab_image(plain_img, 0, 0, 0);

    // image_pixel takes the image, the frame, then x and y.
    EXPECT_EQ(platform::image_pixel(masked_img, 1, 0, 0), 0u) << "black becomes transparent";
    EXPECT_EQ(platform::image_pixel(masked_img, 1, 1, 0), argb(255, 1, 0, 0)) << "near-black stays opaque";
    EXPECT_EQ(platform::image_pixel(masked_img, 1, 0, 1), argb(255, 10, 20, 30));
    EXPECT_EQ(platform::image_pixel(masked_img, 0, 1, 1), 0u) << "other frames untouched";
    EXPECT_EQ(platform::image_pixel(plain_img, 0, 0, 0), argb(255, 0, 0, 0)) << "unmasked black is opaque";
    EXPECT_EQ(platform::image_pixel(plain_img, 0, 1, 1), argb(255, 255, 255, 255));

    // Partly off the screen: the part outside is black.
    fill_screen({50, 60, 70});
    // A 3 x 2 grab at (638, −1) reaches past the right and top edges. Texel (0, 1) is screen (638,
    // 0), which is on the screen. Texel (2, 1) is screen (640, 0) and texel (0, 0) is screen (638,
    // −1), both off the screen, so they read as black: clear when masked, opaque black otherwise.
    grab_image(masked_img, 638, -1, 0);
    grab_image(plain_img, 638, -1, 0);
    EXPECT_EQ(platform::image_pixel(masked_img, 0, 0, 1), argb(255, 50, 60, 70));
    EXPECT_EQ(platform::image_pixel(masked_img, 0, 2, 1), 0u);
    EXPECT_EQ(platform::image_pixel(masked_img, 0, 0, 0), 0u);
    EXPECT_EQ(platform::image_pixel(plain_img, 0, 2, 1), argb(255, 0, 0, 0));

    // What was grabbed draws back in place, the masked black letting the screen through.
    fill_screen({9, 9, 9});
    // Frame 1 still holds the first grab, taken at (0, 0). Its clear texel (0, 0) lets the 9, 9, 9
    // background show, and texel (1, 1) paints white.
    draw_image(masked_img, 100, 100, 1);
    EXPECT_EQ(screen(100, 100), (rgb{9, 9, 9}));
    EXPECT_EQ(screen(101, 101), (rgb{255, 255, 255}));

    // An unknown id and a frame past the last are both ignored.
    grab_image(image{99}, 0, 0, 0);
    grab_image(plain_img, 0, 0, 5);  // neither crashes
}

// Each picture gets its own colour, so what reaches the screen tells which one drew.
TEST_F(draw_test, draw_free_image_lets_a_picture_go) {
    const image kept = picture(2, 2, std::vector<std::uint32_t>(4, argb(255, 10, 20, 30)));
    const image gone = picture(2, 2, std::vector<std::uint32_t>(4, argb(255, 200, 100, 50)));
    // A second free, id 0 and an unknown id are all ignored without error.
    free_image(gone);
    free_image(gone);       // twice: nothing more happens
    free_image(image{0});   // none at all
    free_image(image{99});  // unknown
    // A freed picture describes as width 0, and find_image no longer finds it.
    EXPECT_EQ(platform::describe_image(gone).width, 0);
    EXPECT_EQ(platform::find_image(gone.id), nullptr);
    clear_screen();
    // A draw and a grab of the freed picture do nothing. The screen stays black at (10, 10) until
    // `kept` is drawn.
    draw_image(gone, 10, 10, 0);
    grab_image(gone, 0, 0, 0);
    EXPECT_EQ(screen(10, 10), (rgb{0, 0, 0})) << "a freed picture draws nothing";
    draw_image(kept, 10, 10, 0);
    EXPECT_EQ(screen(10, 10), (rgb{10, 20, 30})) << "the others stay";
    // Ids keep counting past freed ones, so a stale handle cannot name a new picture.
    const image next = create_image(1, 1, 1, 0);
    EXPECT_GT(next.id, gone.id) << "a freed picture's handle is not given out again";
}

TEST_F(draw_test, draw_nothing_for_image_zero_or_a_missing_frame) {
    // Two frames. Frame 0 is grabbed from a white screen and frame 1 stays blank.
    const image img = create_image(4, 4, 2, image_masked);
    fill_screen({255, 255, 255});
    grab_image(img, 0, 0, 0);
    fill_screen({0, 0, 0});
    // Image 0, frame 2 (past the last of frames 0 and 1), frame −1 and the unknown id 42 each draw
    // nothing.
    draw_image(image{0}, 0, 0, 0);
    draw_image(img, 0, 0, 2);
    draw_image(img, 0, 0, -1);
    draw_image(image{42}, 0, 0, 0);
    EXPECT_EQ(screen(1, 1), (rgb{0, 0, 0}));
    // With a valid frame the same call draws white. This shows that the earlier black came from
    // the rejected arguments.
    draw_image(img, 0, 0, 0);
    EXPECT_EQ(screen(1, 1), (rgb{255, 255, 255}));
}

// --- loading pictures

TEST_F(draw_test, draw_load_image_converts_every_png_kind_to_rgba) {
    // Each case is encoded by libpng, loaded with its flags, and compared texel by texel as
    // 0xAARRGGBB words.
    struct {
        const char *what;
        png_spec spec;
        int flags;
        std::vector<std::uint32_t> want;  // texels row by row
    } cases[] = {
        {"rgb, unmasked: all opaque",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {0, 0, 0, 10, 20, 30}},
         0,
         {argb(255, 0, 0, 0), argb(255, 10, 20, 30)}},
        {"rgb, masked: black clear",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {0, 0, 0, 0, 0, 1}},
         image_masked,
         {0, argb(255, 0, 0, 1)}},
        {"rgba, unmasked keeps the alpha",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 100, 0, 0, 0, 255}},
         0,
         {argb(100, 10, 20, 30), argb(255, 0, 0, 0)}},
        {"rgba, masked ignores the alpha",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {10, 20, 30, 100, 0, 0, 0, 255}},
         image_masked,
         {argb(255, 10, 20, 30), 0}},
        {"grey 8",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x40, 0xFF}},
         0,
         {argb(255, 0x40, 0x40, 0x40), argb(255, 255, 255, 255)}},
        {"grey 16 keeps the high byte",
         {1, 1, PNG_COLOR_TYPE_GRAY, 16, {0x80, 0x7F}},
         0,
         {argb(255, 0x80, 0x80, 0x80)}},
        {"grey 1 bit",
         {3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}},
         image_masked,
         {argb(255, 255, 255, 255), 0, argb(255, 255, 255, 255)}},
        {"grey with alpha",
         {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x20, 0x60}},
         0,
         {argb(0x60, 0x20, 0x20, 0x20)}},
        {"rgb 16",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0, 0x34, 0, 0x56, 0}},
         0,
         {argb(255, 0x12, 0x34, 0x56)}},
        {"palette with transparency",
         {2, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 1, 0}, {{200, 10, 20}, {0, 0, 0}}, {128}},
         0,
         {argb(128, 200, 10, 20), argb(255, 0, 0, 0), argb(255, 0, 0, 0), argb(128, 200, 10, 20)}},
        {"rgb with a transparent colour",
         {2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 40, 50, 60}, {}, {}, {{0, 10, 20, 30, 0}}},
         0,
         {argb(0, 10, 20, 30), argb(255, 40, 50, 60)}},
        {"grey with a transparent level",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, {0x33, 0x34}, {}, {}, {{0, 0, 0, 0, 0x33}}},
         0,
         {argb(0, 0x33, 0x33, 0x33), argb(255, 0x34, 0x34, 0x34)}},
        {"palette 4 bit, masked",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01}, {{0, 0, 0}, {7, 8, 9}}},
         image_masked,
         {0, argb(255, 7, 8, 9)}},
    };
    // All cases register under the same name. The loop relies on each registration replacing the
    // previous one, since each case checks its own size and texels. Notes on the cases: 16-bit
    // samples keep only the high byte, so 0x807F gives 0x80. Bits 0b101 give white, black, white.
    // The palette's single alpha entry of 128 applies only to index 0. A colour key makes its
    // exact colour clear (alpha 0) and leaves the rest opaque. A masked load makes black clear and
    // everything else opaque, whatever the file's alpha.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const image img = embed_and_load("graphx\\kind.png", encode(c.spec), c.flags);
        // ASSERT stops this test at the first failed load, since describe_image and image_pixel
        // below would read an empty picture.
        ASSERT_NE(img.id, 0);
        const platform::image_info info = platform::describe_image(img);
        EXPECT_EQ(info.width, c.spec.width);
        EXPECT_EQ(info.height, c.spec.height);
        EXPECT_EQ(info.frames, 1);
        // Loaded pictures report exactly the flags asked for, without the image_dynamic that
        // created images carry.
        EXPECT_EQ(info.flags, c.flags);
        // Texel i sits at (i % width, i / width), the row-by-row order of want.
        for (int i = 0; i < int(c.want.size()); ++i)
            EXPECT_EQ(platform::image_pixel(img, 0, i % c.spec.width, i / c.spec.width), c.want[i])
                << "texel " << i;
    }
}

// image_default_flags asks for the automatic flags set just above. The automatic mid handle gives
// 5 / 2 = 2.5 and 4 / 2 = 2.
TEST_F(draw_test, draw_load_image_takes_the_default_flags_and_auto_handle) {
    set_auto_image_flags(image_masked | image_filtered);
    set_auto_mid_handle(true);
    const image img = embed_and_load("graphx\\menu.png", rgba_png(5, 4, std::vector<std::uint32_t>(20, ~0u)),
                                     image_default_flags);
    const platform::image_info info = platform::describe_image(img);
    EXPECT_EQ(info.flags, image_masked | image_filtered);
    EXPECT_EQ(info.handle_x, 2.5f);
    EXPECT_EQ(info.handle_y, 2.0f);
}

// The path is given with backslashes, as the game writes them, and the loader finds the file under
// the directory made here. The process id keeps parallel runs from sharing a directory.
TEST_F(draw_test, draw_load_image_reads_the_working_directory_when_not_embedded) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("saltburst_draw_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "graphx");
    const std::vector<unsigned char> bytes = rgba_png(1, 1, {argb(255, 1, 2, 3)});
    std::ofstream(dir / "graphx" / "disk.png", std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    const std::string game_path = dir.string() + "\\graphx\\disk.png";
    const image img = load_image(game_path, 0);
    // The file is removed before the checks, so a failed assertion does not leave it behind.
    std::filesystem::remove_all(dir);
    ASSERT_NE(img.id, 0);
    EXPECT_EQ(platform::image_pixel(img, 0, 0, 0), argb(255, 1, 2, 3));
}

// 8 x 8 RGB is 192 bytes of pixel data, all 77. After the failures this same file must still load.
TEST_F(draw_test, draw_load_image_survives_bad_files) {
    const std::vector<unsigned char> good =
        encode({8, 8, PNG_COLOR_TYPE_RGB, 8, std::vector<unsigned char>(192, 77)});
    // Every case must give id 0 and exactly one line on stderr naming the picture.
    struct {
        const char *what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"cut after the header", {good.begin(), good.begin() + 40}},
        {"cut in the pixel data", {good.begin(), good.end() - 20}},
        {"only the signature", {good.begin(), good.begin() + 8}},
        {"not a png", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"a damaged header",
         [&] {
             // A PNG is 8 signature bytes, then IHDR: a length at 8, its type at 12, then 13 data
             // bytes from 16 (width at 16, height at 20) and the CRC at 29. Changing byte 20
             // breaks the chunk's CRC.
             auto b = good;
             b[20] ^= 0xFF;  // the height: its checksum no longer matches
             return b;
         }()},
        {"a header claiming 16384 x 16384 pixels, then little data",
         [&] {
             // The 8 x 8 file's header made to say 16384 x 16384, with its checksum to match.
             auto b = good;
             // Each size field was 8, held in the last of its four big-endian bytes. Writing 0x40
             // and 0 into the low two bytes makes each 0x4000, which is 16384.
             for (const int at : {16, 20}) b[at + 2] = 0x40, b[at + 3] = 0;
             // The CRC covers the chunk type and its data, 4 + 13 = 17 bytes from offset 12. It is
             // stored big-endian at 29, so the header reads as valid and only the size is
             // unreasonable.
             const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, b.data() + 12, 17));
             for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
             return b;
         }()},
        {"a chunk after the header claiming 1.9 GB",
         [&] {
             // The signature and the header, then a chunk whose length field says 0x73000000 bytes.
             const unsigned char chunk[] = {0x73, 0, 0, 0, 's', 'P', 'L', 'T', 0x45, 0x89};
             // 33 bytes is the signature plus the whole IHDR chunk. The chunk copied after them
             // opens with the big-endian length 0x73000000, about 1.9 billion bytes, far past the
             // end of the file.
             std::vector<unsigned char> b(33 + sizeof chunk);
             std::copy_n(good.begin(), 33, b.begin());
             std::copy(std::begin(chunk), std::end(chunk), b.begin() + 33);
             return b;
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ::testing::internal::CaptureStderr();
        // Registered as masked, so even a decoder that ignored alpha would take the same path.
        const image img = embed_and_load("graphx\\x.png", c.bytes, image_masked);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(img.id, 0);
        EXPECT_NE(err.find("saltburst: cannot load picture graphx\\x.png: "), std::string::npos) << err;
        // Exactly one newline: a single report per failed load, with nothing else written.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    ::testing::internal::CaptureStderr();
    // An unregistered name that is not on disk also fails with id 0, and the message names the
    // path.
    EXPECT_EQ(load_image("graphx\\missing.png").id, 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("graphx\\missing.png"), std::string::npos);

    const image after = embed_and_load("graphx\\good.png", good, 0);
    EXPECT_NE(after.id, 0) << "the loader still works after failures";
    EXPECT_EQ(platform::image_pixel(after, 0, 7, 7), argb(255, 77, 77, 77));
}

// --- pictures at a drawing scale

// A picture of `w` x `h` pixels drawn at `times` its size: every pixel a times x times block.
std::vector<unsigned char> drawn_at(int times, int w, int h, const std::vector<std::uint32_t> &pixels) {
    // Each source pixel becomes a times x times block, so a copy for scale 2 of a 2 x 1 picture is
    // 4 x 2. The size is computed in size_t before multiplying by the last factor.
    std::vector<std::uint32_t> big(static_cast<std::size_t>(w * times) * h * times);
    for (int y = 0; y < h * times; ++y)
        for (int x = 0; x < w * times; ++x) big[y * w * times + x] = pixels[(y / times) * w + x / times];
    return rgba_png(w * times, h * times, big);
}

// The blue channel tells which file supplied the texels: 1 for the picture itself, otherwise the
// copy's scale.
TEST_F(draw_test, draw_load_image_at_a_scale_takes_the_copy_drawn_for_it) {
    // A 2 x 1 masked picture, a red pixel and a pure black one; each copy marks its red with its own blue,
    // so the texels tell which was taken. The black stays clear at every scale.
    auto pixels = [](int blue) {
        return std::vector<std::uint32_t>{argb(255, 200, 0, blue), argb(255, 0, 0, 0)};
    };
    const std::vector<unsigned char> own = rgba_png(2, 1, pixels(1)), at_2 = drawn_at(2, 2, 1, pixels(2)),
                                     at_4 = drawn_at(4, 2, 1, pixels(4)),
                                     wrong = drawn_at(3, 2, 1, pixels(3));
    // The copy for scale 2 cut after 60 bytes cannot be decoded.
    const std::vector<unsigned char> damaged(at_2.begin(), at_2.begin() + 60);
    using copies = std::vector<std::pair<int, std::vector<unsigned char>>>;
    struct {
        const char *what;
        double scale;
        copies present;
        int taken;         // the blue of the copy drawn from
        const char *said;  // what the one line says, after "cannot load picture graphx\pN"
    } cases[] = {
        {"at 1 the picture itself", 1, {{2, at_2}, {4, at_4}}, 1, nullptr},
        {"at 2 the copy at 2", 2, {{2, at_2}, {4, at_4}}, 2, nullptr},
        {"at 1.5 the copy at 2, remade", 1.5, {{2, at_2}, {4, at_4}}, 2, nullptr},
        {"at 3 the copy at 4, remade", 3, {{2, at_2}, {4, at_4}}, 4, nullptr},
        {"at 6 the largest copy", 6, {{2, at_2}, {4, at_4}}, 4, nullptr},
        {"at 4 with only the copy at 2", 4, {{2, at_2}}, 2, "@4x.png: no such file; drawing from graphx\\p"},
        {"a damaged copy gives way to the next", 2, {{2, damaged}, {4, at_4}}, 4, "@2x.png: "},
        {"a copy of another size gives way", 2, {{2, wrong}}, 1, "@2x.png: 6 x 3 pixels, not 2 times"},
        {"no copies at all", 3, {}, 1, "@4x.png: no such file; drawing from graphx\\p"},
    };
    // Each case gets a new name p1, p2 and so on, so copies registered for one case cannot be
    // found by the next.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The scale is set before loading, since the choice of copy and the texel size are made at
        // load.
        platform::set_draw_scale(c.scale);
        const std::string name = "graphx\\p" + std::to_string(++n);
        // Copies are registered before the picture itself, so they are all present when load_image
        // looks for them.
        for (const auto &[times, bytes] : c.present) {
            files_.push_back(bytes);
            register_embedded(name + "@" + std::to_string(times) + "x.png", files_.back().data(),
                              files_.back().size());
        }
        ::testing::internal::CaptureStderr();
        // Masked, so the black pixel is cleared in every copy and at every scale.
        const image img = embed_and_load(name + ".png", own, image_masked);
        const std::string err = ::testing::internal::GetCapturedStderr();
        if (c.said) {
            EXPECT_NE(err.find("saltburst: cannot load picture " + name + c.said), std::string::npos) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        } else {
            EXPECT_EQ(err, "");
        }
        const platform::image_info info = platform::describe_image(img);
        // describe_image gives the logical size the game lays out with. find_image below gives the
        // stored texels, which grow with the scale.
        EXPECT_EQ(info.width, 2) << "the game sees the picture's own size";
        EXPECT_EQ(info.height, 1);
        const platform::image_rec &rec = *platform::find_image(img.id);
        // The stored size is the logical size times the scale, rounded up. At 1.5 that is ceil(3)
        // = 3 by ceil(1.5) = 2, and at 3 it is 6 by 3.
        ASSERT_EQ(rec.width, static_cast<int>(std::ceil(2 * c.scale)));
        ASSERT_EQ(rec.height, static_cast<int>(std::ceil(c.scale)));
        // Every texel standing for the red pixel is that red; those standing for the black, or for nothing
        // (the texels rounded up beyond the picture), are clear.
        for (int y = 0; y < rec.height; ++y)
            for (int x = 0; x < rec.width; ++x) {
                // A texel stands for the red pixel when its centre, divided by the scale, falls
                // inside logical pixel (0, 0). At 1.5, texel 0 has its centre at 0.33 and is red,
                // while texel 1 has 1.5 / 1.5 = 1, which is not below 1, so it is clear. The same
                // holds for rows.
                const bool red = (x + 0.5) / c.scale < 1 && (y + 0.5) / c.scale < 1;
                ASSERT_EQ(platform::image_pixel(img, 0, x, y), red ? argb(255, 200, 0, c.taken) : 0u)
                    << x << "," << y;
            }
    }
}

TEST_F(draw_test, draw_grab_at_a_scale_takes_only_the_pixels_that_stand_for_its_rectangle) {
    // A sheet of two cells between one-pixel grey lines, red and blue to their edges, drawn in the
    // starting state and cut cell by cell, as the sprites are cut from the game's sheet. At a scale that
    // puts the lines' edges between pixels, a cut must still hold its cell's colour and not a trace of
    // the grey: a masked cut would turn such a trace into an opaque rim.
    const std::uint32_t grey = argb(255, 128, 128, 128), red = argb(255, 220, 30, 20),
                        blue = argb(255, 20, 40, 230);
    // The sheet is 13 x 7: grey lines at columns 0, 6 and 12 and rows 0 and 6, a red cell in
    // columns 1 to 5 and a blue cell in columns 7 to 11, both in rows 1 to 5.
    std::vector<std::uint32_t> sheet(13 * 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) sheet[y * 13 + x] = x % 6 == 0 || y % 6 == 0 ? grey : x < 6 ? red : blue;
    // Copies at 2 and 4 are registered under the sheet's name, so scales of 1.6, 2.25 and 3 take
    // one of them.
    files_.push_back(drawn_at(2, 13, 7, sheet));
    register_embedded("graphx\\sheet@2x.png", files_.back().data(), files_.back().size());
    files_.push_back(drawn_at(4, 13, 7, sheet));
    register_embedded("graphx\\sheet@4x.png", files_.back().data(), files_.back().size());
    // At 2.25 the 5-pixel cut is ceil(11.25) = 12 texels wide. Only the first 11 have centres
    // inside the cell, since (11.5) / 2.25 = 5.1 falls past 5, so the last one must be clear. At
    // 1.6 it is 5 × 1.6 = 8 texels exactly.
    struct {
        double scale;
        int texels;  // the cut's texels across, and how many of them stand for the cell
        int inside;
    } cases[] = {{1, 5, 5}, {2, 10, 10}, {2.25, 12, 11}, {3, 15, 15}, {1.6, 8, 8}};
    for (auto [scale, texels, inside] : cases) {
        SCOPED_TRACE(scale);
        platform::set_draw_scale(scale);
        // The same name is loaded again in each case, under that case's scale.
        const image drawn = embed_and_load("graphx\\sheet.png", rgba_png(13, 7, sheet), image_masked);
        const image cut = create_image(5, 5, 2, image_masked);
        clear_screen();
        draw_image(drawn, 0, 0, 0);
        // Each cut starts one logical pixel inside a grey line: (1, 1) for the red cell into frame
        // 0, (7, 1) for the blue cell into frame 1.
        grab_image(cut, 1, 1, 0);
        grab_image(cut, 7, 1, 1);
        const platform::image_rec &rec = *platform::find_image(cut.id);
        ASSERT_EQ(rec.width, texels);
        for (int f = 0; f < 2; ++f)
            for (int y = 0; y < rec.height; ++y)
                for (int x = 0; x < rec.width; ++x) {
                    // Texels inside the cell hold its colour exactly. The rest are clear, with no
                    // grey mixed in.
                    const std::uint32_t want = x < inside && y < inside ? (f == 0 ? red : blue) : 0u;
                    ASSERT_EQ(platform::image_pixel(cut, f, x, y), want)
                        << "frame " << f << " at " << x << "," << y;
                }
        // Drawn back at the scale, a cut lands where its cell was.
        clear_screen();
        // The frame is drawn back at the cell's own corner. Logical point (9.5, 4), inside the
        // blue cell, is multiplied by the scale to find the screen pixel that must be blue.
        draw_image(cut, 7, 1, 1);
        const platform::frame_buffer &fb = platform::back_buffer();
        EXPECT_EQ(fb.pixels[static_cast<int>(4 * scale) * fb.width + static_cast<int>(9.5 * scale)], blue);
    }
}

// --- fonts and text

std::vector<unsigned char> game_font_bytes() {
    // SALTBURST_SOURCE_DIR comes from the build. If the font is not under it, a system font path
    // is tried. If neither exists, the stream reads nothing, and the fixture's ASSERT on empty
    // bytes stops the test.
    std::string path = std::string(SALTBURST_SOURCE_DIR) + "/fonts/booteroo.ttf";
    if (!std::filesystem::exists(path))
        path = "/usr/share/fonts/truetype/leckerli-one/LeckerliOne-Regular.ttf";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bounding box of the pixels that are no longer black.
struct box {
    // Starts inverted: x1 = −1 marks a box that has seen no lit pixel. lit_pixels keeps x1 and y1
    // inclusive, while the scale test further down keeps them one past the last pixel.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};
// A pixel counts as lit when its colour is not black. Tests that use this either clear the screen
// first or rely on the black left by the reset.
box lit_pixels() {
    box b;
    for (int y = 0; y < platform::screen_height; ++y)
        for (int x = 0; x < platform::screen_width; ++x)
            if (screen(x, y) != rgb{0, 0, 0}) {
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
            }
    return b;
}

class draw_text_test : public draw_test {
  protected:
    // Each text test registers the font bytes after the base SetUp's reinstall. bytes_ keeps them
    // alive for the whole test.
    void SetUp() override {
        draw_test::SetUp();
        bytes_ = game_font_bytes();
        ASSERT_FALSE(bytes_.empty());
        register_embedded("fonts\\booteroo.ttf", bytes_.data(), bytes_.size());
    }
    // Size 28. The fourth argument is 4 in every load in this file.
    font load() { return load_image_font("fonts\\booteroo.ttf", 28, 4); }
    std::vector<unsigned char> bytes_;
};

TEST_F(draw_text_test, draw_text_width_sums_whole_pixel_advances) {
    // With no font selected, or with font 0, text_width returns 0.
    EXPECT_EQ(text_width("Score"), 0) << "no font selected";
    const font f = load();
    ASSERT_NE(f.id, 0);
    EXPECT_EQ(text_width("Score"), 0) << "loaded but not selected";
    set_image_font(f);
    EXPECT_EQ(text_width(""), 0);
    // Advances are whole pixels, so widths add up exactly: "HiiH" is 2h + 2i, and splitting a
    // string does not change its total.
    const int h = text_width("H"), i = text_width("i");
    EXPECT_GT(h, 5);
    EXPECT_LT(h, 40);
    EXPECT_EQ(text_width("HiiH"), 2 * h + 2 * i);
    EXPECT_EQ(text_width("Round 12"), text_width("Round ") + text_width("12"));
    std::string every_byte;
    // All byte values from 1 to 255, including bytes that cannot start a valid sequence, and a
    // lead byte 0xC3 with nothing after it: widths must not go negative.
    for (int c = 1; c < 256; ++c) every_byte += char(c);
    EXPECT_GE(text_width(every_byte), 0);
    EXPECT_GE(text_width("\xC3"), 0) << "a cut sequence";
    set_image_font(font{0});
    EXPECT_EQ(text_width("Score"), 0);
}

TEST_F(draw_text_test, draw_text_keeps_its_widths_and_places_at_every_scale) {
    // The layout reads text_width, so it must not move with the scale; the glyphs, rendered at the size
    // times the scale, land where the same text lands at scale 1, times the scale.
    const char *texts[] = {"Score: 48210", "Start New Game", "Wj", "x Captain Bonus: "};
    std::vector<int> widths;
    std::vector<box> boxes;
    for (const double scale : {1.0, 1.6, 2.25, 3.0}) {
        SCOPED_TRACE(scale);
        // A reinstall clears the registrations, so the font is registered again before each load.
        platform::install_headless();
        platform::set_draw_scale(scale);
        register_embedded("fonts\\booteroo.ttf", bytes_.data(), bytes_.size());
        set_image_font(load());
        // The boxes are measured with x1 and y1 one past the last lit pixel, so that dividing by
        // the scale compares edges rather than pixel indices.
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            if (scale == 1)
                widths.push_back(text_width(texts[i]));
            else
                EXPECT_EQ(text_width(texts[i]), widths[i]) << texts[i];
            clear_screen();
            draw_text(texts[i], 37, 101);
            box b;
            const platform::frame_buffer &fb = platform::back_buffer();
            for (int y = 0; y < fb.height; ++y)
                for (int x = 0; x < fb.width; ++x)
                    if ((fb.pixels[y * fb.width + x] & 0xFFFFFFu) != 0) {
                        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
                        b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
                    }
            if (scale == 1) {
                boxes.push_back(b);
                continue;
            }
            // Within a logical pixel of the box at scale 1 (hinting at another size moves an edge a little).
            const box &one = boxes[i];
            EXPECT_NEAR(b.x0 / scale, one.x0, 1.0) << texts[i];
            EXPECT_NEAR(b.y0 / scale, one.y0, 1.0) << texts[i];
            EXPECT_NEAR(b.x1 / scale, one.x1, 1.0) << texts[i];
            EXPECT_NEAR(b.y1 / scale, one.y1, 1.0) << texts[i];
        }
    }
}

// The pen is the top-left corner. The bounds allow the lean of a decorative face and the gap above
// capitals, but not a shift by a whole glyph.
TEST_F(draw_text_test, draw_text_starts_at_its_top_left_corner) {
    set_image_font(load());
    set_blend(blend_alpha);
    draw_text("HHH", 100, 200);
    const box b = lit_pixels();
    ASSERT_FALSE(b.empty());
    // A decorative face may lean a pixel or two past the pen, but not a glyph's width.
    EXPECT_GE(b.x0, 96);
    EXPECT_LE(b.x0, 106);
    EXPECT_GE(b.y0, 198);
    EXPECT_LE(b.y0, 214) << "capitals start a little below the ascender line";
    EXPECT_LE(b.x1, 100 + text_width("HHH") + 3);
    EXPECT_LT(b.y1, 200 + 30);
}

// Scaled by 2 about the pen, each offset from the pen and each size doubles, to within a few
// pixels.
TEST_F(draw_text_test, draw_text_turns_and_scales_about_its_corner) {
    set_image_font(load());
    set_blend(blend_alpha);
    draw_text("HHH", 100, 200);
    const box plain = lit_pixels();
    // w and h are the inclusive extents of the unscaled box, used below as the expected extents of
    // the scaled and turned text.
    const int w = plain.x1 - plain.x0, h = plain.y1 - plain.y0;

    clear_screen();
    set_scale(2, 2);
    draw_text("HHH", 100, 200);
    const box scaled = lit_pixels();
    EXPECT_NEAR(scaled.x0 - 100, 2 * (plain.x0 - 100), 2);
    EXPECT_NEAR(scaled.y0 - 200, 2 * (plain.y0 - 200), 2);
    EXPECT_NEAR(scaled.x1 - scaled.x0, 2 * w, 3);
    EXPECT_NEAR(scaled.y1 - scaled.y0, 2 * h, 3);

    // Scaled text is sampled bilinearly: taking the nearest texel would paint 2 x 2 blocks, so pixels
    // 100 + 2k and 101 + 2k would always match.
    int differing = 0;
    // Pixels are compared in pairs from x = 100. With nearest sampling every 2 x 2 block would be
    // uniform, so both pixels of a pair would always match.
    for (int y = scaled.y0; y <= scaled.y1; ++y)
        for (int x = 100; x + 1 < 640; x += 2) differing += screen(x, y) != screen(x + 1, y);
    EXPECT_GT(differing, 20);

    clear_screen();
    // A quarter turn about the pen sends the text down the screen, and the glyphs' depth below the
    // pen runs leftward from x = 300. The turned width matches h and the turned height matches w.
    set_transform(90, 1, 1);
    draw_text("HHH", 300, 100);
    const box turned = lit_pixels();  // runs down the screen, leftwards of x = 300
    EXPECT_LE(turned.x1, 300 - (plain.y0 - 200) + 1);
    EXPECT_NEAR(turned.x1 - turned.x0, h, 2);
    EXPECT_NEAR(turned.y0 - 100, plain.x0 - 100, 2);
    EXPECT_NEAR(turned.y1 - turned.y0, w, 2);
}

// Full coverage mixes half the tint into the blue background: 0.5 × 250 = 125 for red and green,
// and 0.5 × 100 = 50 for blue.
TEST_F(draw_text_test, draw_text_is_tinted_and_blended) {
    set_image_font(load());
    fill_screen({0, 0, 100});
    set_blend(blend_alpha);
    set_color(250, 250, 0);
    set_alpha(0.5f);
    draw_text("I", 50, 50);
    bool found = false;
    // The first pixel with red at least 124 counts as inside the stroke. Partly covered edge
    // pixels mix less and stay below it.
    for (int y = 50; y < 90 && !found; ++y)
        for (int x = 50; x < 80 && !found; ++x)
            if (screen(x, y).r >= 124) {
                found = true;
                EXPECT_TRUE(near_colour(screen(x, y), {125, 125, 50}, 2));
            }
    EXPECT_TRUE(found) << "the full-coverage middle of the stroke mixes half the tint in";
    // (200, 60) is well to the right of a single "I" drawn at x = 50.
    EXPECT_EQ(screen(200, 60), (rgb{0, 0, 100})) << "the background is untouched beside the text";
}

// Glyphs carry a map of where they can show, so blended text passes over their clear parts; the pixels
// are those of the same glyphs drawn without it, in every mode, plain, scaled and turned.
TEST_F(draw_text_test, glyph_coverage_changes_no_pixel) {
    // Each pass draws the text once through draw_text, which uses the coverage map, and once
    // through layout_text and raster_picture with the map removed. The back buffers must match bit
    // for bit.
    const font f = load();
    set_image_font(f);
    const std::string text = "Bladeburst! 48210";
    const float x = 40.5f, y = 200.25f;
    // Repaints 32 coloured stripes and resets the transform and alpha, so both passes start from
    // the same busy background and state.
    auto busy = [] {
        set_blend(blend_solid);
        set_transform(0, 1, 1);
        set_alpha(1);
        for (int i = 0; i < 32; ++i) {
            set_color(i * 8, 255 - i * 6, (i * 53) % 256);
            draw_rect(i * 20.0f, 0, 20, 480);
        }
    };
    // Each row is a full draw state: blend, r, g, b, alpha, rotation, sx, sy. The rows cover every
    // blend, with fractional alpha, turns and scales.
    const platform::draw_state cases[] = {
        {blend_alpha, 255, 255, 255, 1.0f, 0.0f, 1.0f, 1.0f},
        {blend_alpha, 250, 250, 0, 0.6f, 0.0f, 2.5f, 2.5f},
        {blend_alpha, 255, 255, 255, 0.9f, 25.0f, 1.5f, 1.2f},
        {blend_light, 200, 120, 40, 0.8f, 10.0f, 2.0f, 2.0f},
        {blend_shade, 60, 90, 200, 0.7f, 0.0f, 1.0f, 1.0f},
        {blend_mask, 255, 255, 255, 0.6f, 0.0f, 3.0f, 3.0f},
        {blend_solid, 255, 255, 255, 1.0f, 0.0f, 1.0f, 1.0f},
    };
    for (const platform::draw_state &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "blend " << c.blend << ", turn " << c.rotation << ", scale " << c.sx);
        busy();
        set_blend(c.blend);
        set_color(c.r, c.g, c.b);
        set_alpha(c.alpha);
        set_transform(c.rotation, c.sx, c.sy);
        draw_text(text, x, y);
        // The buffer is copied, since the second pass draws over the same back buffer.
        const std::vector<std::uint32_t> with_cover = platform::back_buffer().pixels;

        busy();
        const std::vector<platform::placed_glyph> glyphs = platform::layout_text(f.id, text);
        ASSERT_FALSE(glyphs.empty());
        // The same state rendered into a paint, so both passes blend with the same arithmetic.
        const platform::paint p = platform::make_paint(c);
        for (const platform::placed_glyph &g : glyphs) {
            // Every glyph is expected to carry a coverage map. Without one, the comparison below
            // would test nothing.
            ASSERT_NE(g.picture.cover, nullptr);
            platform::texture_view bare = g.picture;
            bare.cover = nullptr;
            // The glyph's position from the layout is passed negated, together with the pen at x
            // and y. The remaining arguments are the same for every glyph: true, a colour mask of
            // 0x00FFFFFF and the paint.
            platform::raster_picture(platform::back_buffer(), bare, true, 0x00FFFFFFu, x, y, -g.x, -g.y, p);
        }
        EXPECT_TRUE(platform::back_buffer().pixels == with_cover);
    }
}

TEST_F(draw_text_test, draw_text_without_a_font_or_with_odd_bytes_is_harmless) {
    // With no font selected, draw_text draws nothing.
    draw_text("nothing", 10, 10);
    EXPECT_TRUE(lit_pixels().empty());
    set_image_font(load());
    set_blend(blend_alpha);
    std::string every_byte;
    for (int c = 1; c < 256; ++c) every_byte += char(c);
    // Every byte value, and a string with an embedded NUL, must draw without crashing. The NUL is
    // kept in the text by the explicit length of 3.
    draw_text(every_byte, 0, 0);
    draw_text(std::string("a\0b", 3), 10, 100);
    EXPECT_FALSE(lit_pixels().empty());
}

TEST_F(draw_text_test, draw_load_image_font_fails_cleanly) {
    // 1000 bytes of one repeated value, not a font.
    const std::vector<unsigned char> junk(1000, 0x5A);
    register_embedded("fonts\\junk.ttf", junk.data(), junk.size());
    struct {
        const char *name;
        int size;
    } cases[] = {{"fonts\\junk.ttf", 28}, {"fonts\\missing.ttf", 28}, {"fonts\\booteroo.ttf", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(load_image_font(c.name, c.size, 4).id, 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("saltburst: cannot load font ") + c.name), std::string::npos) << err;
    }
    // The fixture's own font, loaded after three failures, still gets id 1.
    EXPECT_EQ(load().id, 1) << "a failed load takes no id";
}

TEST_F(draw_text_test, draw_font_outlives_the_bytes_it_was_loaded_from) {
    // A private copy, so the bytes can be wiped and freed while the font is still in use.
    std::vector<unsigned char> copy = bytes_;
    register_embedded("fonts\\copy.ttf", copy.data(), copy.size());
    const font f = load_image_font("fonts\\copy.ttf", 28, 4);
    // The bytes are zeroed and then freed, so any later read of them would see garbage rather than
    // the font.
    std::fill(copy.begin(), copy.end(), 0);
    copy.clear();
    copy.shrink_to_fit();
    set_image_font(f);
    set_blend(blend_alpha);
    // These glyphs are rendered only now, after the bytes are gone, so the font must hold what it
    // needs on its own.
    draw_text("Qwz", 10, 10);  // glyphs not yet rendered are rendered now
    EXPECT_FALSE(lit_pixels().empty());
}

// --- the draw state and the log

TEST_F(draw_test, draw_state_persists_until_reset) {
    set_color(10, 250, 10);
    set_blend(blend_solid);
    // clear_screen blacks the screen but leaves the colour and blend, so the rectangle drawn after
    // it is green.
    clear_screen();
    draw_rect(0, 0, 1, 1);
    EXPECT_EQ(screen(0, 0), (rgb{10, 250, 10})) << "clearing keeps the state";

    const image img = create_image(2, 2);
    // Font 1 is selected without having been loaded, so there is state to reset.
    set_image_font(font{1});
    platform::install_headless();
    // After the reinstall the image is gone, the screen is black, and the draw state is back at
    // its defaults: mask blend, white, alpha 1, rotation 0, scale 1.
    EXPECT_EQ(platform::describe_image(img).width, 0) << "images are gone";
    EXPECT_EQ(screen(0, 0), (rgb{0, 0, 0}));
    draw_rect(0, 0, 1, 1);
    // The draw log records the state each draw used, so the defaults can be read back through it.
    const platform::draw_record &r = platform::draw_log().back();
    EXPECT_EQ(r.blend, blend_mask);
    EXPECT_EQ(std::tie(r.r, r.g, r.b), std::tuple(255, 255, 255));
    EXPECT_EQ(std::tie(r.alpha, r.rotation, r.sx, r.sy), std::tuple(1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_EQ(create_image(2, 2).id, 1) << "ids start again in a new process";
    EXPECT_EQ(platform::describe_image(create_image(2, 2)).flags, image_dynamic) << "auto flags are off";
}

// The log has one record per call, in order, each with the state at that moment: a clear, two
// images, a rectangle and a text make 5 records.
TEST_F(draw_test, draw_log_records_each_draw_with_the_state) {
    const image img = create_image(2, 2);
    clear_screen();
    set_blend(blend_alpha);
    set_color(1, 2, 3);
    set_alpha(0.25f);
    set_transform(30, 2, 3);
    draw_image(img, 5.5f, 6.5f, 0);
    // Image 0 draws nothing but is still logged, with its frame 7.
    draw_image(image{0}, 1, 2, 7);
    draw_rect(7, 8, 9, 10);
    set_transform(0, 1, 1);
    draw_text("Hello", 11, 12);

    const auto &log = platform::draw_log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].op, platform::draw_op::clear);
    // The clear is logged with the default mask blend, since set_blend comes after it.
    EXPECT_EQ(log[0].blend, blend_mask);
    EXPECT_EQ(log[1].op, platform::draw_op::image);
    EXPECT_EQ(log[1].image, img.id);
    EXPECT_EQ(std::tie(log[1].x, log[1].y), std::tuple(5.5f, 6.5f));
    EXPECT_EQ(log[1].blend, blend_alpha);
    EXPECT_EQ(std::tie(log[1].r, log[1].g, log[1].b), std::tuple(1, 2, 3));
    EXPECT_EQ(std::tie(log[1].alpha, log[1].rotation, log[1].sx, log[1].sy),
              std::tuple(0.25f, 30.0f, 2.0f, 3.0f));
    EXPECT_EQ(log[2].image, 0);
    EXPECT_EQ(log[2].frame, 7);
    EXPECT_EQ(log[3].op, platform::draw_op::rect);
    EXPECT_EQ(std::tie(log[3].x, log[3].y, log[3].w, log[3].h), std::tuple(7.0f, 8.0f, 9.0f, 10.0f));
    EXPECT_EQ(log[4].op, platform::draw_op::text);
    EXPECT_EQ(log[4].text, "Hello");
    EXPECT_EQ(std::tie(log[4].x, log[4].y, log[4].rotation, log[4].sx), std::tuple(11.0f, 12.0f, 0.0f, 1.0f));

    // With logging off, draws still happen but add no records, so the size stays at 5.
    platform::set_logging(false);
    draw_rect(0, 0, 1, 1);
    EXPECT_EQ(platform::draw_log().size(), 5u);
}

TEST_F(draw_test, draw_redraw_paints_the_log_again_and_leaves_the_state_as_it_was) {
    // A log that ends turned, scaled, faded and tinted: its last state must not outlive the redraw, or the
    // next solid draw (which sets only its blend) comes out stretched.
    set_blend(blend_solid);
    set_color(200, 40, 40);
    // A full-screen solid red, then a green rectangle turned 30 degrees and scaled 2 by 3 at alpha
    // 0.5 over it. The log and the pixels are saved.
    draw_rect(0, 0, 640, 480);
    set_blend(blend_alpha);
    set_color(10, 250, 10);
    set_alpha(0.5f);
    set_transform(30, 2, 3);
    draw_rect(100, 100, 20, 20);
    // Copies of the log and the pixels, since the draws below add to the log and the redraw
    // repaints the back buffer.
    const std::vector<platform::draw_record> log = platform::draw_log();
    const std::vector<std::uint32_t> drawn = platform::back_buffer().pixels;

    // A different state is set before redrawing. The redraw must use each record's own state and
    // then put this one back.
    set_blend(blend_light);
    set_color(1, 2, 3);
    set_alpha(0.75f);
    set_transform(0, 1.5f, 1);
    clear_screen();
    // Replaying both records over a cleared screen must give the saved pixels bit for bit.
    platform::redraw(log);
    EXPECT_EQ(platform::back_buffer().pixels, drawn);
    // The state afterwards is the light blend, tint, alpha and scale set before the redraw, not
    // the last record's turn and scale.
    const platform::draw_state now = platform::drawing_now().state;
    EXPECT_EQ(now.blend, blend_light);
    EXPECT_EQ(std::tie(now.r, now.g, now.b), std::tuple(1, 2, 3));
    EXPECT_EQ(std::tie(now.alpha, now.rotation, now.sx, now.sy), std::tuple(0.75f, 0.0f, 1.5f, 1.0f));
}

// --- held draws

// A frame's draws are held and drawn together, a band of rows at a time, when the screen is read. Each
// case plays the same draws twice: once with every draw finished before the next (as if nothing were
// held), once held in bands of 8 rows (one thread and two). The pictures must be the same, pixel for
// pixel, through everything that may happen to what a held draw reads: the picture regrabbed or let go,
// the font's atlas moving as new glyphs come, another renderer taking over, a clear, a background over
// everything.
TEST_F(draw_text_test, held_draws_give_the_pixels_of_draws_made_at_once) {
    // A 24 x 24 picture: texels within radius 10 of (12, 12) get colours varying with position,
    // and the rest are 0, clear.
    std::vector<std::uint32_t> texels(24 * 24);
    for (int j = 0; j < 24; ++j)
        for (int i = 0; i < 24; ++i)
            texels[j * 24 + i] =
                (i - 12) * (i - 12) + (j - 12) * (j - 12) < 100
                    ? argb(static_cast<std::uint8_t>(80 + 7 * i), static_cast<std::uint8_t>(200 - 5 * j), 60,
                           static_cast<std::uint8_t>(120 + 5 * i))
                    : 0u;
    // Multi-byte text whose glyphs force new entries into the font atlas. The atlas step checks
    // that the atlas pointer changes.
    const std::string wide_text =
        "\xc3\x80\xc3\x81\xc3\x82\xc3\x83\xc3\x84\xc3\x85\xc3\x86\xc3\x87\xc3\x88"
        "\xc3\x89\xc3\x8a\xc3\x8b\xc3\x8c\xc3\x8d\xc3\x8e\xc3\x8f\xc3\x90\xc3\x91"
        "\xc3\xa0\xc3\xa1\xc3\xa2\xc3\xa3\xc3\xa4\xc3\xa5\xc3\xa6\xc3\xa7\xc3\xa8";
    // at_once finishes each draw before the next. held defers draws into bands drawn on the first
    // read of the screen, using one thread or two.
    enum class way { at_once, held, held_two_threads };
    struct step {
        const char *what;
        std::function<void(image ball, image copy, font f, const std::string &wide)> play;
    };
    // Twelve alpha draws with turns and scales that vary with k, then one mask draw of the ball at
    // 3 times its size, at the screen's centre.
    auto balls = [](image ball, float turn) {
        set_blend(blend_alpha);
        set_alpha(0.7f);
        for (int k = 0; k < 12; ++k) {
            set_transform(turn + 29.0f * k, 0.8f + 0.35f * (k % 4), 1.1f);
            draw_image(ball, 30.0f + 50 * k, 20.0f + 37 * k, 0);
        }
        set_blend(blend_mask);
        set_transform(turn, 3, 3);
        draw_image(ball, 320, 240, 0);
    };
    // Each step draws into the fresh background set up by play and gets the ball picture, the copy
    // of the background, the font and the wide text.
    const step steps[] = {
        {"a busy frame of every blend, turned and scaled",
         [&](image ball, image, font, const std::string &) {
             set_blend(blend_solid);
             for (int i = 0; i < 16; ++i) {
                 set_color(i * 16, 255 - i * 12, (i * 53) % 256);
                 set_transform(0, 1, 1);
                 draw_rect(i * 40.0f, 0, 40, 480);
             }
             const int blends[] = {blend_alpha, blend_light, blend_shade, blend_mask, blend_solid};
             for (int k = 0; k < 40; ++k) {
                 set_blend(blends[k % 5]);
                 set_color(255, 200 - k, 100 + k);
                 set_alpha(0.3f + 0.015f * k);
                 set_transform(17.0f * k, 0.5f + 0.1f * (k % 9), 0.6f + 0.12f * (k % 7));
                 draw_image(ball, 15.0f * k, 11.0f * k + 5, 0);
                 set_transform(9.0f * k, 1, 1);
                 draw_rect(600.0f - 14 * k, 7.0f * k, 30, 9);
             }
             set_blend(blend_alpha);
             set_transform(0, 1.64f, 1.64f);
             draw_text("Bladeburst! 48210", 129, 252);
         }},
        {"a picture regrabbed after it was drawn",
         [&](image ball, image copy, font, const std::string &) {
             balls(ball, 10);
             // The grab reads the screen, so every held draw before it must land first. The copy
             // drawn just after must hold those pixels, and a later regrab must not change what
             // was already drawn from it.
             grab_image(copy, 300, 230, 0);
             set_blend(blend_solid);
             set_transform(20, 1.5f, 1.5f);
             draw_image(copy, 100, 300, 0);
             balls(ball, 50);
             grab_image(copy, 0, 0, 0);  // the draw above read the grab before this one
             draw_image(copy, 500, 400, 0);
             // A grab entirely off the screen turns the copy all black without reading the screen.
             grab_image(copy, 2000, 2000, 0);  // off the screen: all black, and nothing read first
         }},
        {"a picture let go after it was drawn",
         [&](image, image, font, const std::string &) {
             std::vector<std::uint32_t> red(16 * 16, argb(200, 220, 30, 30));
             const image gone = create_image(16, 16, 1, image_filtered);
             // The texels are written straight into frame 0 of the new picture through find_image,
             // so nothing is loaded.
             std::copy(red.begin(), red.end(), platform::find_image(gone.id)->frame_pixels(0));
             set_blend(blend_alpha);
             set_transform(33, 4, 2);
             draw_image(gone, 200, 200, 0);
             // Freed while its draw may still be held. The held draw must still produce the pixels
             // of a draw done at once.
             free_image(gone);
         }},
        {"the font's atlas moving under a held text",
         [&](image, image, font f, const std::string &wide) {
             set_blend(blend_alpha);
             set_color(250, 250, 0);
             set_transform(12, 1.3f, 1.3f);
             draw_text("Saltburst", 60, 100);
             // The atlas pointer before the new glyphs. If it did not change after the wide text,
             // the step would not have exercised a moving atlas, hence the EXPECT_NE.
             const std::uint32_t *atlas = platform::font_atlas(f.id).pixels;
             draw_text(wide, 20, 300);
             EXPECT_NE(platform::font_atlas(f.id).pixels, atlas) << "the atlas did not move: nothing tested";
             set_transform(0, 1, 1);
             draw_text("Saltburst", 60, 160);
         }},
        {"a clear and a background over what was drawn",
         [&](image ball, image copy, font, const std::string &) {
             balls(ball, 5);
             // A clear between held draws must remove everything before it, as a clear done at
             // once would.
             clear_screen();
             balls(ball, 15);
             set_blend(blend_solid);
             set_transform(0, 1, 1);
             draw_image(copy, 0, 0, 0);
             balls(ball, 25);
         }},
        // Last: the draws after draw_nothing() lay out no text.
        {"another renderer taking over, and the software one back",
         [&](image ball, image, font, const std::string &) {
             balls(ball, 70);
             // draw_nothing and use_renderer(nullptr) switch renderers mid-frame. The draws under
             // the other renderer make no pixels in either way, so this step comes last: text
             // after it would not be laid out.
             platform::draw_nothing();
             balls(ball, 80);
             platform::use_renderer(nullptr);
             balls(ball, 90);
         }},
    };
    // Plays one step from a fixed start: the same eight stripes, a grab of them, the ball and the
    // font, each loaded again. It returns the pixels read once the step ends.
    auto play = [&](const step &s, way w) {
        // The second argument sets the band as a byte count: 8 × 640 × 4 is 8 rows of 640
        // four-byte pixels.
        platform::set_raster_threads(w == way::held_two_threads ? 2 : 1);
        platform::set_software_drawing(w != way::at_once, 8 * 640 * 4);
        // The copy holds a background over the whole screen, grabbed.
        set_blend(blend_solid);
        set_transform(0, 1, 1);
        set_alpha(1);
        clear_screen();
        for (int i = 0; i < 8; ++i) {
            set_color(30 * i, 90, 255 - 30 * i);
            draw_rect(0, 60.0f * i, 640, 60);
        }
        const image copy = create_image(640, 480, 1, 0);
        grab_image(copy, 0, 0, 0);
        // Filtered, so held and immediate drawing must agree on bilinear samples as well as
        // nearest ones.
        const image ball = picture(24, 24, texels, image_filtered);
        // A font of its own, so that its atlas moves in each way.
        const font f = load();
        set_image_font(f);
        set_color(255, 255, 255);
        set_alpha(1);
        s.play(ball, copy, f, wide_text);
        // Reading the back buffer draws anything still held, so `pixels` is the finished frame in
        // every way.
        std::vector<std::uint32_t> pixels = platform::back_buffer().pixels;
        // Both pictures are freed so that the next play creates its own, starting from the same
        // state.
        free_image(copy);
        free_image(ball);
        return pixels;
    };
    for (const step &s : steps) {
        SCOPED_TRACE(s.what);
        const std::vector<std::uint32_t> at_once = play(s, way::at_once);
        EXPECT_TRUE(play(s, way::held) == at_once) << "held, one thread";
        EXPECT_TRUE(play(s, way::held_two_threads) == at_once) << "held, two threads";
    }
    // Restores the settings this test changed for the tests that run after it: software drawing on
    // and one thread.
    platform::set_software_drawing(true);
    platform::set_raster_threads(1);
}

// --- draws that must not crash

TEST_F(draw_test, draw_extreme_transforms_are_safe) {
    // Opaque blue, filtered, so the large-scale draw below checks the colour sampled at the
    // screen's corners.
    std::vector<std::uint32_t> texels(16, argb(255, 0, 0, 200));
    const image img = picture(4, 4, texels, image_filtered);
    // The cases are positions far off the screen, NaN and infinite values, tiny, zero and huge
    // scales, a huge turn, and a negative scale. Each must draw without crashing.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct {
        float x, y, rotation, sx, sy;
    } cases[] = {
        {-5000, 100, 0, 1, 1},   {100, 1e9f, 0, 1, 1}, {1e30f, -1e30f, 45, 3, 3},  {320, 240, 37, 1000, 1000},
        {0, 0, 0, 1e-9f, 1e-9f}, {0, 0, 0, 0, 1},      {nan, 0, 0, 1, 1},          {0, 0, nan, 1, 1},
        {0, 0, 0, inf, 1},       {0, 0, 1e20f, 2, 2},  {320, 240, 0, -1000, 1000},
    };
    // Every blend from blend_mask to blend_shade, by value, with each case drawn as a picture and
    // as a rectangle.
    for (int blend = blend_mask; blend <= blend_shade; ++blend)
        for (const auto &c : cases) {
            set_blend(blend);
            set_transform(c.rotation, c.sx, c.sy);
            draw_image(img, c.x, c.y, 0);
            draw_rect(c.x, c.y, 50, 50);
        }

    // Scaled 1000 times about its centre, the picture covers the whole screen.
    platform::install_headless();
    // A reinstall and a fresh picture make sure the earlier draws left nothing on the screen.
    files_.clear();
    const image big = picture(4, 4, texels, image_filtered);
    // With a mid handle at (2, 2), scaling 1000 times about (320, 240) spreads each texel over
    // 1000 pixels, so the whole screen is blue whatever the turn.
    mid_handle_image(big);
    set_transform(37, 1000, 1000);
    draw_image(big, 320, 240, 0);
    for (auto [x, y] : {std::pair{0, 0}, {639, 479}, {320, 240}}) EXPECT_EQ(screen(x, y), (rgb{0, 0, 200}));
}

// Two corners painted with distinct colours, so a flipped or shifted image fails when the file is
// read back.
TEST_F(draw_test, draw_save_png_writes_the_frame) {
    fill_screen({0, 0, 0});
    paint_screen(0, 0, {1, 2, 3});
    paint_screen(639, 479, {250, 128, 7});
    const auto path =
        std::filesystem::temp_directory_path() / ("saltburst_shot_" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(platform::save_png(platform::back_buffer(), path.string()));
    // Read back through load_image with no flags, so the black background stays opaque and the
    // pixels come back exactly.
    const image img = load_image(path.string(), 0);
    // The file is removed before the assertions, so a failure does not leave it behind.
    std::filesystem::remove(path);
    ASSERT_NE(img.id, 0);
    EXPECT_EQ(platform::describe_image(img).width, 640);
    EXPECT_EQ(platform::image_pixel(img, 0, 0, 0), argb(255, 1, 2, 3));
    EXPECT_EQ(platform::image_pixel(img, 0, 639, 479), argb(255, 250, 128, 7));

    ::testing::internal::CaptureStderr();
    // A path under a directory that does not exist gives false. The error written to stderr is
    // captured and dropped.
    EXPECT_FALSE(platform::save_png(platform::back_buffer(), "/nonexistent-dir/shot.png"));
    ::testing::internal::GetCapturedStderr();
}

}  // namespace
