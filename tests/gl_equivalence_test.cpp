// The GL renderer against the software rasterizer: the same scenes drawn by both in a hidden GL window,
// compared pixel by pixel; and how the desktop chooses between them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "harness.h"
#include "platform/core/image.h"
#include "platform/core/renderer.h"
#include "platform/sdl/sdl_choice.h"
#include "platform/sdl/sdl_gl.h"

namespace {

using platform::frame_buffer;

// How far two pictures are apart: pixels whose largest channel difference exceeds `near` (3: the
// rounding of GL's fixed-point blending and filtering against the rasterizer's tables), and the
// largest difference anywhere.
struct difference {
    int beyond_near = 0;
    int largest = 0;
    int worst_x = -1, worst_y = -1;
};
constexpr int near = 3;

difference compare(const frame_buffer &a, const frame_buffer &b) {
    difference d;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const std::uint32_t p = a.pixels[y * a.width + x], q = b.pixels[y * b.width + x];
            int m = 0;
            for (int shift : {0, 8, 16})
                m = std::max(m, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            if (m > near) ++d.beyond_near;
            if (m > d.largest) d.largest = m, d.worst_x = x, d.worst_y = y;
        }
    return d;
}

// The hidden GL window, opened once for the suite. Without a display or GL 3.3 the tests skip, unless
// SALTBURST_REQUIRE_GL is set (as where CI starts them under Xvfb), in which case they fail.
class gl_equivalence : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
            why_not_ = "no display (run under xvfb-run)";
            return;
        }
        screen_ = platform::sdl::hidden_gl_screen::open(why_not_);
        platform::use_renderer(nullptr);
    }
    static void TearDownTestSuite() {
        platform::use_renderer(nullptr);
        screen_.reset();
    }
    void SetUp() override {
        if (screen_) return;
        if (std::getenv("SALTBURST_REQUIRE_GL") != nullptr) FAIL() << "no OpenGL 3.3: " << why_not_;
        GTEST_SKIP() << "no OpenGL 3.3: " << why_not_;
    }

    static platform::gl::gl_renderer &gl() { return screen_->renderer(); }

    // Draws the scene from a cleared screen with the given renderer and reads the screen back.
    static frame_buffer draw_with(platform::renderer &r, const std::function<void()> &scene) {
        platform::use_renderer(&r);
        clear_screen();
        set_blend(blend_mask);
        set_color(255, 255, 255);
        set_alpha(1);
        set_transform(0, 1, 1);
        scene();
        frame_buffer out = platform::back_buffer();  // the target's size at the drawing scale
        r.read(0, 0, out.width, out.height, out.pixels.data());
        platform::use_renderer(nullptr);
        return out;
    }

    // Both renderers draw the scene; at most `edge_share` of the pixels may differ by more than `near`.
    static void expect_same(const std::string &name, const std::function<void()> &scene, double edge_share) {
        SCOPED_TRACE(name);
        const frame_buffer soft = draw_with(platform::software_renderer(), scene);
        const frame_buffer hard = draw_with(gl(), scene);
        const difference d = compare(soft, hard);
        const double share = double(d.beyond_near) / (soft.width * soft.height);
        EXPECT_LE(share, edge_share) << d.beyond_near << " pixels differ by more than " << near
                                     << "; largest " << d.largest << " at (" << d.worst_x << ", " << d.worst_y
                                     << ")";
        if (share > edge_share) {
            platform::save_png(soft, "/tmp/saltburst-" + name + "-software.png");
            platform::save_png(hard, "/tmp/saltburst-" + name + "-gl.png");
        }
    }

    // A 24 x 16 picture: colour ramps across, alpha ramping down from 0 to 255, a clear border column.
    static image gradient_sprite(int flags) {
        const image img = create_image(24, 16, 1, flags);
        platform::image_rec *rec = platform::find_image(img.id);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 24; ++x) {
                const std::uint32_t a = x == 0 ? 0 : static_cast<std::uint32_t>(y * 17);
                rec->pixels[y * 24 + x] =
                    a << 24 | std::uint32_t(x * 10) << 16 | std::uint32_t(250 - y * 15) << 8 | 90u;
            }
        return img;
    }

    // A backdrop of stripes, so that every blend has something to blend with.
    static void backdrop() {
        set_blend(blend_solid);
        for (int i = 0; i < 16; ++i) {
            set_color(i * 16, 255 - i * 12, (i * 73) % 256);
            draw_rect(i * 40.0f, 0, 40, 480);
        }
        set_color(255, 255, 255);
    }

    static std::unique_ptr<platform::sdl::hidden_gl_screen> screen_;
    static std::string why_not_;
};

std::unique_ptr<platform::sdl::hidden_gl_screen> gl_equivalence::screen_;
std::string gl_equivalence::why_not_;

TEST_F(gl_equivalence, each_blend_mode_with_tint_and_alpha) {
    game g;
    const image plain = gradient_sprite(0);
    const image smooth = gradient_sprite(image_filtered);
    struct {
        const char *name;
        int blend;
    } modes[] = {{"mask", blend_mask},   {"solid", blend_solid}, {"alpha", blend_alpha},
                 {"light", blend_light}, {"shade", blend_shade}, {"unknown", 9}};
    for (auto [name, blend] : modes) {
        // Unturned, then turned and scaled (bilinear for the filtered picture): its edges may differ.
        expect_same(
            std::string("blend-") + name,
            [&, blend = blend] {
                backdrop();
                set_blend(blend);
                const float alphas[] = {1.0f, 0.7f, 0.4f};
                for (int i = 0; i < 3; ++i) {
                    set_alpha(alphas[i]);
                    set_color(255, 255 - i * 60, 128 + i * 60);
                    draw_image(plain, 40.0f + i * 200, 40, 0);
                    draw_image(smooth, 40.5f + i * 200, 100.5f, 0);
                    set_transform(25.0f + i * 40, 3.0f, 2.5f);
                    draw_image(smooth, 100.0f + i * 200, 250, 0);
                    draw_image(plain, 100.0f + i * 200, 400, 0);
                    set_transform(0, 1, 1);
                    draw_rect(150.0f + i * 200, 40, 30, 50);
                }
            },
            0.001);
    }
}

TEST_F(gl_equivalence, sprites_scaled_and_turned_about_their_handles) {
    game g;
    expect_same(
        "sprites",
        [] {
            draw_image(background_image, 0, 0, 0);
            struct {
                float rotation, sx, sy;
            } poses[] = {{0, 1, 1},        {0, 2, 2},          {0, 0.5f, 0.5f}, {90, 1, 1},
                         {33, 1.4f, 0.8f}, {-140, 0.7f, 1.9f}, {180, -1, 1},    {271, 1.25f, 1.25f}};
            int i = 0;
            for (auto [rotation, sx, sy] : poses) {
                set_transform(rotation, sx, sy);
                for (int frame = 0; frame < strip_frames; frame += 3)
                    draw_image(sprites, 60.0f + (i % 4) * 150 + frame * 3, 110.0f + (i / 4) * 220 + frame * 7,
                               frame);
                ++i;
            }
            set_transform(20, 1.5f, 1.5f);
            draw_image(sword_image, 320, 240, 0);
        },
        0.003);
}

TEST_F(gl_equivalence, text_plain_scaled_and_turned) {
    game g;
    expect_same(
        "text",
        [] {
            backdrop();
            set_image_font(game_font);
            set_blend(blend_alpha);
            set_color(250, 250, 0);
            draw_text("Score: 48210", 20, 20);
            set_color(20, 20, 20);
            set_alpha(0.6f);
            draw_text("Best: 61350", 23.5f, 83.5f);
            set_alpha(1);
            set_color(250, 250, 150);
            set_transform(0, 2, 2);
            draw_text("Round: 9", 40, 150);
            set_transform(-20, 1.3f, 0.9f);
            draw_text("Bladeburst!", 200, 330);
            set_blend(blend_mask);
            set_transform(0, 1, 1);
            draw_text("Start New Game", 330, 420);
        },
        0.001);
}

TEST_F(gl_equivalence, unturned_draws_are_bit_for_bit_the_turned_path_at_zero_degrees) {
    // An unturned draw skips the trig; minus zero degrees is also unturned but goes through it.
    game g;
    const image plain = gradient_sprite(0);
    const image smooth = gradient_sprite(image_filtered);
    auto scene = [&](float zero) {
        return [&, zero] {
            backdrop();
            set_image_font(game_font);
            const float scales[][2] = {{1, 1}, {2, 3}, {-1, 1}, {0.5f, -2}};
            int i = 0;
            for (const auto &sc : scales) {
                set_blend(i % 2 ? blend_alpha : blend_mask);
                set_transform(zero, sc[0], sc[1]);
                draw_image(plain, 60.0f + i * 140, 60, 0);
                draw_image(smooth, 60.5f + i * 140, 200.25f, 0);
                draw_rect(30.0f + i * 140, 330, 20, 10);
                draw_text("Round 9", 40.0f + i * 140, 400);
                ++i;
            }
        };
    };
    const frame_buffer unturned = draw_with(gl(), scene(0.0f));
    const frame_buffer through_trig = draw_with(gl(), scene(-0.0f));
    EXPECT_TRUE(unturned.pixels == through_trig.pixels);
}

TEST_F(gl_equivalence, pictures_loaded_while_gl_draws_are_drawn_as_loaded) {
    // The GL renderer takes its copy of a picture as it is loaded or made, not when first drawn. The game
    // loads its pictures under the automatic flags, which mark them writable as well: such a picture is
    // uploaded whole; only pictures made blank are made blank on the GPU.
    game g;
    platform::use_renderer(&gl());
    set_auto_image_flags(image_masked | image_filtered | image_dynamic);
    const image logo = load_image("graphx\\zqlogo.png");
    const image plain = load_image("graphx\\zqlogo.png", image_masked);
    const image blank = create_image(30, 20, 1, 0);
    const image strip = create_image(10, 10, 3, 0);
    const image grabbed = create_image(30, 20, 1, 0);
    set_auto_image_flags(0);
    platform::use_renderer(nullptr);
    ASSERT_NE(logo.id, 0);
    expect_same(
        "loaded",
        [&] {
            backdrop();
            draw_image(logo, 100, 100, 0);
            draw_image(plain, 300, 200, 0);
            draw_image(blank, 20, 20, 0);  // clear throughout: the backdrop shows
            draw_image(strip, 60, 20, 2);
            grab_image(grabbed, 300, 100, 0);
            draw_image(grabbed, 500, 400, 0);
        },
        0.0);
}

TEST_F(gl_equivalence, grabbed_picture_is_the_screen_as_drawn_so_far) {
    game g;
    const image grabbed = create_image(100, 80, 2, image_masked | image_filtered);
    platform::texel_buffer kept[2];
    auto scene = [&] {
        backdrop();
        set_blend(blend_solid);
        set_color(0, 0, 0);
        draw_rect(10, 10, 40, 30);  // pure black: masked away in the grab
        set_color(255, 255, 255);
        draw_image(sprites, 60, 50, item_crewwoman);
        grab_image(grabbed, 0, 0, 1);
        grab_image(grabbed, 600, 440, 0);  // hangs off the screen: black there
        clear_screen();
        backdrop();
        set_blend(blend_mask);
        draw_image(grabbed, 120, 400, 1);
        draw_image(grabbed, 480, 300, 0);
        set_transform(30, 1.5f, 1.5f);
        draw_image(grabbed, 450, 120, 1);
        set_transform(0, 1, 1);
    };
    const frame_buffer soft = draw_with(platform::software_renderer(), scene);
    kept[0] = platform::find_image(grabbed.id)->pixels;
    std::fill(platform::find_image(grabbed.id)->pixels.begin(),
              platform::find_image(grabbed.id)->pixels.end(), 0u);
    const frame_buffer hard = draw_with(gl(), scene);
    kept[1] = platform::find_image(grabbed.id)->pixels;

    // The image store holds the same pixels whichever renderer was read.
    EXPECT_EQ(kept[0], kept[1]);
    const difference d = compare(soft, hard);
    EXPECT_LE(d.beyond_near, 640 * 480 * 3 / 1000)
        << "largest " << d.largest << " at (" << d.worst_x << ", " << d.worst_y << ")";
    // The unturned copy is exact: the texture was taken again after the grab changed the picture.
    const platform::image_info info = platform::describe_image(grabbed);
    const int left = 120 - static_cast<int>(info.handle_x), top = 400 - static_cast<int>(info.handle_y);
    for (int y = top; y < top + 80; ++y)
        for (int x = left; x < left + 100; ++x)
            ASSERT_EQ(soft.pixels[y * 640 + x], hard.pixels[y * 640 + x]) << x << "," << y;
}

// The GL renderer grabs on the GPU: the store's texels are taken back only when something reads them,
// and then hold the screen as it was at the grab, exactly as the core's own grab makes them.
TEST_F(gl_equivalence, a_grab_on_the_gpu_comes_back_to_the_store_only_when_read) {
    game g;
    const image grabbed = create_image(64, 48, 3, image_masked);
    auto scene = [&] {
        backdrop();
        set_color(0, 0, 0);
        draw_rect(600, 450, 20, 10);  // pure black: clear in the masked grab
        set_color(255, 255, 255);
        draw_image(sprites, 610, 440, 2);
        grab_image(grabbed, 590, 440, 1);  // hangs off the screen: black, so clear, there
        grab_image(grabbed, 30, 30, 2);
        clear_screen();  // what is drawn after the grab is not in the picture
        backdrop();
    };
    platform::image_rec &rec = *platform::find_image(grabbed.id);
    draw_with(platform::software_renderer(), scene);
    const platform::texel_buffer want = rec.pixels;
    ASSERT_TRUE(std::count(want.begin(), want.end(), 0u) < static_cast<std::ptrdiff_t>(want.size() / 2));
    std::fill(rec.pixels.begin(), rec.pixels.end(), 0u);

    platform::use_renderer(&gl());
    clear_screen();
    scene();
    EXPECT_TRUE(std::all_of(rec.pixels.begin(), rec.pixels.end(), [](std::uint32_t p) { return p == 0; }))
        << "the grab stays on the GPU until something reads it";
    // Reading one frame takes that frame back, and only that frame.
    const std::size_t frame_size = 64 * 48;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(platform::image_pixel(grabbed, 1, x, y), want[frame_size + y * 64 + x])
                << x << "," << y;
    EXPECT_TRUE(std::all_of(rec.pixels.begin() + 2 * frame_size, rec.pixels.end(),
                            [](std::uint32_t p) { return p == 0; }));
    platform::use_renderer(nullptr);
    EXPECT_TRUE(std::equal(want.begin() + 2 * frame_size, want.end(), rec.pixels.begin() + 2 * frame_size))
        << "leaving the GL renderer takes every grabbed frame back";
}

// The pause picture's way: a one-frame picture of the whole screen grabbed (the first time into a texture
// made blank on the GPU, then into the one it has), each time drawn back over a new frame; at a drawing
// scale too, where a grab 37 pixels in takes the screen's pixels from 83.25 on.
TEST_F(gl_equivalence, a_whole_screen_grab_is_drawn_back_as_the_screen_was) {
    for (const double scale : {1.0, 2.25}) {
        SCOPED_TRACE(scale);
        game::options o;
        o.scale = scale;
        game g(o);
        const image whole = create_image(640, 480, 1, image_masked | image_filtered | image_dynamic);
        auto scene = [&] {
            for (int shift : {0, 37}) {
                backdrop();
                set_color(0, 0, 0);
                // Pure black: clear in the grab, so the new frame shows.
                draw_rect(100.0f + shift, 100, 50, 50);
                set_color(255, 255, 255);
                draw_image(sprites, 300.0f + shift, 200, 1);
                grab_image(whole, shift, 0, 0);
                clear_screen();
                set_blend(blend_solid);
                set_color(30, 60, 90);
                draw_rect(0, 0, 640, 480);
                set_color(255, 255, 255);
                set_blend(blend_mask);
                draw_image(whole, 0, 0, 0);
            }
        };
        const frame_buffer soft = draw_with(platform::software_renderer(), scene);
        const frame_buffer hard = draw_with(gl(), scene);
        const difference d = compare(soft, hard);
        EXPECT_EQ(d.beyond_near, 0) << "largest " << d.largest << " at (" << d.worst_x << ", " << d.worst_y
                                    << ")";
        EXPECT_EQ(soft.pixels[static_cast<int>(125 * scale) * soft.width + static_cast<int>(110 * scale)],
                  0xFF1E3C5Au)
            << "the clear part shows the frame beneath";
    }
}

// The game's own frames, drawn once through the software renderer with the draw log kept, then the
// same draws replayed through both; at scale 1 and at twice the pixels.
TEST_F(gl_equivalence, title_menu_and_play_frames_of_the_game) {
    struct {
        const char *name;
        bool play;  // false: the title menu
        mini which;
        int frames;
        double scale;
    } cases[] = {
        {"title", false, mini::saltburst, 5, 1},        {"saltburst", true, mini::saltburst, 240, 1},
        {"dizzyburst", true, mini::dizzyburst, 300, 1}, {"bladeburst", true, mini::bladeburst, 300, 1},
        {"title-at-2", false, mini::saltburst, 5, 2},   {"bladeburst-at-2", true, mini::bladeburst, 300, 2},
    };
    for (auto [name, play, which, frames, scale] : cases) {
        game::options o;
        o.scale = scale;
        game g(o);
        if (play) {
            g.start_play(which);
            g.backend().move(300, 300);
        }
        g.frames(frames);
        g.clear_logs();
        g.frame();
        const std::vector<platform::draw_record> log = g.draws();
        ASSERT_FALSE(log.empty());
        expect_same(
            name, [&] { platform::redraw(log); }, 0.001);
    }
}

TEST_F(gl_equivalence, a_new_image_store_is_not_drawn_from_old_textures) {
    // The GL renderer is not active while the store is reset, yet its copies of the old ids must go.
    const image first = [] {
        game g;
        const image img = create_image(8, 8, 1, 0);
        std::fill(platform::find_image(img.id)->pixels.begin(), platform::find_image(img.id)->pixels.end(),
                  0xFFFF0000u);
        draw_with(gl(), [&] { draw_image(img, 0, 0, 0); });
        return img;
    }();
    game g;
    image second{0};
    do {
        second = create_image(8, 8, 1, 0);
    } while (second.id < first.id);
    std::fill(platform::find_image(second.id)->pixels.begin(), platform::find_image(second.id)->pixels.end(),
              0xFF00FF00u);
    const frame_buffer shown = draw_with(gl(), [&] { draw_image(second, 0, 0, 0); });
    EXPECT_EQ(shown.pixels[3 * 640 + 3], 0xFF00FF00u);
}

TEST(gl_choice, the_renderer_is_wished_for_only_by_its_name) {
    const char *before = std::getenv("SALTBURST_RENDERER");
    const std::string kept = before ? before : "";
    using wish = platform::sdl::renderer_wish;
    struct {
        const char *value;
        wish wished;
    } cases[] = {{nullptr, wish::choose}, {"software", wish::software}, {"gl", wish::gl},
                 {"", wish::choose},      {"Software", wish::choose},   {"opengl", wish::choose}};
    for (auto [value, wished] : cases) {
        SCOPED_TRACE(value ? value : "(unset)");
        if (value)
            setenv("SALTBURST_RENDERER", value, 1);
        else
            unsetenv("SALTBURST_RENDERER");
        EXPECT_EQ(platform::sdl::wished_renderer(), wished);
    }
    if (before)
        setenv("SALTBURST_RENDERER", kept.c_str(), 1);
    else
        unsetenv("SALTBURST_RENDERER");
}

TEST(gl_choice, the_window_asks_for_its_letterbox_scale) {
    struct {
        int w, h;
        double scale;
    } cases[] = {{640, 480, 1},    {1920, 1080, 2.25}, {2560, 1440, 3},  {3840, 2160, 4.5},
                 {1366, 768, 1.6}, {1280, 1024, 2},    {800, 600, 1.25}, {1170, 2532, 1.828125},
                 {320, 240, 1}};  // never below 1: a small window shows the picture shrunk
    for (auto [w, h, scale] : cases) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        EXPECT_DOUBLE_EQ(platform::sdl::letterbox_scale(w, h), scale);
    }
}

TEST(gl_choice, saltburst_scale_forces_a_scale_or_is_named_and_left_alone) {
    const char *before = std::getenv("SALTBURST_SCALE");
    const std::string kept = before ? before : "";
    struct {
        const char *value;
        std::optional<double> scale;
        bool named;  // one line on standard error
    } cases[] = {{nullptr, std::nullopt, false},
                 {"", std::nullopt, false},
                 {"2", 2.0, false},
                 {"2.25", 2.25, false},
                 {"1", 1.0, false},
                 {"max", 4.5, false},
                 {"8", 8.0, false},
                 {"0.5", std::nullopt, true},
                 {"9", std::nullopt, true},
                 {"two", std::nullopt, true},
                 {"2x", std::nullopt, true},
                 {"MAX", std::nullopt, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("SALTBURST_SCALE", c.value, 1);
        else
            unsetenv("SALTBURST_SCALE");
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(platform::sdl::forced_scale(4.5), c.scale);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.named ? 1 : 0) << err;
    }
    if (before)
        setenv("SALTBURST_SCALE", kept.c_str(), 1);
    else
        unsetenv("SALTBURST_SCALE");
}

TEST(gl_choice, a_gl_that_draws_on_the_cpu_is_known_by_its_name) {
    struct {
        const char *name;
        bool on_cpu;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Google SwiftShader", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
                 {"AMD Radeon RX 580 Series (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
                 {"", false}};
    for (auto [name, on_cpu] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(platform::sdl::software_gl(name), on_cpu);
    }
}

TEST(gl_choice, the_way_of_drawing_comes_back_from_the_child_exactly_or_not_at_all) {
    using kind = platform::sdl::drawing_way::gl_kind;
    const platform::sdl::drawing_way ways[] = {
        {kind::none, true, 1.625, "no GLX visual"},
        {kind::gpu, false, 1, ""},
        {kind::cpu, true, 2.1, "saltburst: GL here is llvmpipe: drawing in software at 2.1\n"},
        {kind::cpu, false, 4.5, "saltburst: GL here is softpipe: drawing with GL at 4.5\n"},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.said);
        const auto back = platform::sdl::way_from_text(platform::sdl::way_as_text(way));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->gl, way.gl);
        EXPECT_EQ(back->software, way.software);
        EXPECT_EQ(back->software_scale, way.software_scale);  // exactly: the scale sizes every picture
        EXPECT_EQ(back->said, way.said);
    }
    for (const char *text :
         {"", "way 0 1 0x1p+0", "way 3 1 0x1p+0\n", "way 0 2 0x1p+0\n", "way 0 1 0x1p-1\n",
          "way 0 1 0x1p+4\n", "way 0 1 nan\n", "way 0 1 0x1p+0 more\n", "Segmentation fault\n"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(platform::sdl::way_from_text(text).has_value());
    }
}

TEST(gl_choice, a_child_that_answers_is_heard_and_one_that_dies_or_hangs_is_not) {
    using namespace std::chrono_literals;
    const std::string long_answer(300000, 'x');  // more than a pipe holds: read while it is written
    struct {
        const char *what;
        std::function<std::string()> work;
        std::optional<std::string> answer;
    } cases[] = {
        {"answers", [] { return std::string("way 1 0 0x1p+0\n"); }, "way 1 0 0x1p+0\n"},
        {"answers at length", [&] { return long_answer; }, long_answer},
        {"answers nothing", [] { return std::string(); }, ""},
        {"dies of a signal",
         []() -> std::string {
             std::raise(SIGKILL);
             return "late";
         },
         std::nullopt},
        {"exits with a failure", []() -> std::string { _exit(3); }, std::nullopt},
        {"throws", []() -> std::string { throw std::runtime_error("no"); }, std::nullopt},
        {"hangs",
         []() -> std::string {
             for (;;) pause();
         },
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(platform::sdl::answer_apart(c.work, 2s), c.answer);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "a hung child is ended at the limit";
    }
}

TEST(gl_choice, a_fresh_boot_draws_with_the_software_renderer) {
    struct stand_in final : platform::renderer {
        void clear() override {}
        void picture(std::int32_t, int, const platform::texture_view &, bool, double, double, double, double,
                     const platform::draw_state &) override {}
        void rect(double, double, double, double, const platform::draw_state &) override {}
        void text(std::int32_t, std::span<const platform::placed_glyph>, double, double,
                  const platform::draw_state &) override {}
        void read(int, int, int, int, std::uint32_t *) override {}
        void image_changed(std::int32_t) override {}
        void forget_images() override { ++forgotten; }
        int forgotten = 0;
    } other;
    platform::use_renderer(&other);
    game g;
    EXPECT_EQ(&platform::active_renderer(), &platform::software_renderer());
    EXPECT_EQ(other.forgotten, 1);
}

}  // namespace
