// saltburst-bench-desktop: the desktop's figures, each next to a peer measured in the same run: the heavy
// frame drawn by the GL renderer against SDL2's accelerated renderer, whole replayed games with GL, the
// CPU used while the window is inactive, the spread of frame intervals under the pacing timer, and how
// soon the process ends once asked to close.
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "figures.h"
#include "game.h"
#include "platform/core/font.h"
#include "platform/core/image.h"
#include "platform/core/renderer.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_choice.h"
#include "platform/sdl/sdl_gl.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_pacing.h"
#include "replay_run.h"
#include "replay_script.h"
#include "scene.h"
#include "sdl_peer.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

using tools::percentile;
using tools::thread_ms;
using tools::wall_ms;

// Every figure row goes through here, with the sample summarized by tools::summarize_nearest and
// the label padded to 52 columns, the same width the sections' own printf lines use with "%-52s",
// so all rows line up.
void row(const char *what, const std::vector<double> &v, const char *unit = "ms") {
    tools::row(what, tools::summarize_nearest(v), unit, 52, "p50");
}

// --- the peer: SDL2's accelerated renderer in a hidden window of its own, drawing the same log, either
// straight into the window or, as ours does, into a 640 x 480 target texture copied into the window

using bench::make_texture;
using bench::sdl_blend;
using bench::texture_ptr;

// Used in a fixed order: open once with the draw log it will replay, then draw and present per
// frame, with make_current called before any timing so the context switch is not counted. Textures
// are made once in open and reused by every draw.
class sdl_peer {
  public:
    // Into a hidden 640 x 480 window at scale 1, or a window of the given size shown at the drawing
    // scale's letterbox, positions scaled by SDL's own render scale.
    explicit sdl_peer(bool through_target, int window_w = 640, int window_h = 480, bool shown = false)
        : through_target_(through_target), window_w_(window_w), window_h_(window_h), shown_(shown) {}
    // Fails (false) when the window, the renderer or the render target cannot be made. Pictures
    // that the log names but find_image no longer knows are skipped here, and their draws are
    // skipped later.
    bool open(const std::vector<platform::draw_record> &log) {
        // The window sits at the screen's corner, borderless when shown, so the letterbox fills it
        // without decorations.
        window_.reset(SDL_CreateWindow("peer", 0, 0, window_w_, window_h_,
                                       shown_ ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_HIDDEN));
        if (!window_) return false;
        renderer_.reset(SDL_CreateRenderer(window_.get(), -1, SDL_RENDERER_ACCELERATED));
        if (!renderer_) return false;
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(renderer_.get(), &info);
        name_ = info.name;
        // Kept for draw, which scales logical positions by it when drawing into the target.
        scale_ = static_cast<float>(platform::draw_scale());
        const platform::frame_buffer &fb = platform::back_buffer();
        if (through_target_) {
            target_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_TARGET, fb.width, fb.height));
            // Setting the target once here makes a renderer that cannot draw into textures fail in
            // open rather than during the timed loop; the next line puts the window back as the
            // target until draw asks for the texture.
            if (!target_ || SDL_SetRenderTarget(renderer_.get(), target_.get()) != 0) return false;
            SDL_SetRenderTarget(renderer_.get(), nullptr);
        }
        for (const platform::draw_record &d : log) {
            // Non-picture records and pictures already uploaded are passed over, so each image id
            // is uploaded once however often the log draws it.
            if (d.op != platform::draw_op::image || pictures_.count(d.image)) continue;
            const platform::image_rec *rec = platform::find_image(d.image);
            if (!rec) continue;
            // All frames of a picture are stacked in one tall texture, and draw picks a frame by
            // its row: a 32-high picture of 4 frames becomes a 128-high texture, with frame 2
            // starting at y = 64.
            pictures_[d.image] =
                upload(rec->pixels.data(), rec->width, rec->height * rec->frames, rec->width);
        }
        const platform::texture_view atlas = platform::font_atlas(game_font.id);
        // With no atlas pixels, atlas_ stays empty and draw skips every text record.
        if (atlas.pixels) atlas_ = upload(atlas.pixels, atlas.width, atlas.height, atlas.stride);
        atlas_base_ = atlas.pixels;
        return true;
    }
    const std::string &name() const { return name_; }

    // Replays the log record by record into the target or the window. The target is set again on
    // each call because present switches back to the window.
    void draw(const std::vector<platform::draw_record> &log) {
        SDL_Renderer *r = renderer_.get();
        if (target_) SDL_SetRenderTarget(r, target_.get());
        // Logical positions to the target's pixels: at the drawing scale into a target, into the
        // letterbox's place (SDL's logical size) in a window.
        if (target_)
            SDL_RenderSetScale(r, scale_, scale_);
        else
            SDL_RenderSetLogicalSize(r, 640, 480);
        for (const platform::draw_record &d : log) {
            if (d.op == platform::draw_op::clear) {
                // A clear is always opaque black, whatever colour the record holds.
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_RenderClear(r);
                continue;
            }
            // The record's alpha is converted once here and shared by the picture and text paths
            // below.
            const Uint8 alpha = bench::sdl_alpha(d.alpha);
            if (d.op == platform::draw_op::rect) {
                bench::fill_rect(r, d);
            } else if (d.op == platform::draw_op::image) {
                auto it = pictures_.find(d.image);
                const platform::image_rec *rec = platform::find_image(d.image);
                // A picture that was not uploaded or has since gone from find_image is not drawn.
                if (it == pictures_.end() || !rec) continue;
                // The frame's row in the stacked texture, as uploaded in open.
                const SDL_Rect src{0, d.frame * rec->height, rec->width, rec->height};
                // Negative handle offsets put the picture's handle point at the record's position,
                // and the picture's own scale serves as texels per logical pixel.
                copy(it->second.get(), d, src, -rec->handle_x, -rec->handle_y, alpha,
                     static_cast<float>(rec->scale));
            } else if (d.op == platform::draw_op::text && atlas_) {
                // Glyph positions from layout_text are divided by the font scale, since copy takes
                // its offsets in logical pixels.
                const auto texel = static_cast<float>(platform::font_scale(game_font.id));
                for (const platform::placed_glyph &g : platform::layout_text(game_font.id, d.text)) {
                    // Each glyph's pixels point into the same atlas buffer whose start open kept,
                    // so the pointer difference is a texel index: with stride 256, an offset of
                    // 1030 gives column 6 and row 4.
                    const auto at = g.picture.pixels - atlas_base_;
                    const SDL_Rect src{int(at % g.picture.stride), int(at / g.picture.stride),
                                       g.picture.width, g.picture.height};
                    copy(atlas_.get(), d, src, float(g.x) / texel, float(g.y) / texel, alpha, texel);
                }
            }
        }
    }
    // In target mode, the window becomes the target again. Scale and viewport are reset so the
    // copy uses window pixels, and the whole target is stretched into the letterbox that
    // fit_picture gives for the window's size.
    void present() {
        if (target_) {
            SDL_SetRenderTarget(renderer_.get(), nullptr);
            SDL_RenderSetScale(renderer_.get(), 1, 1);
            SDL_RenderSetViewport(renderer_.get(), nullptr);
            const platform::sdl::letterbox box = platform::sdl::fit_picture(window_w_, window_h_);
            const SDL_Rect into{box.x, box.y, box.w, box.h};
            SDL_RenderCopy(renderer_.get(), target_.get(), nullptr, &into);
        }
        SDL_RenderPresent(renderer_.get());
    }
    // Makes the renderer's own context current (SDL does so when a texture is bound), outside the timings.
    void make_current() {
        // Binding needs a texture, so without an atlas this does nothing.
        if (!atlas_) return;
        SDL_GL_BindTexture(atlas_.get(), nullptr, nullptr);
        SDL_GL_UnbindTexture(atlas_.get());
    }

  private:
    // Textures come from bench::make_texture on this peer's own renderer, so each peer holds
    // textures only for its own context.
    texture_ptr upload(const std::uint32_t *texels, int w, int h, int stride) {
        return make_texture(renderer_.get(), texels, w, h, stride);
    }
    // The source rectangle (texels at `texel` to a logical pixel) with its corner at (ox, oy) from (x, y),
    // turned and scaled about (x, y), in logical pixels.
    void copy(SDL_Texture *t, const platform::draw_record &d, const SDL_Rect &src, float ox, float oy,
              Uint8 alpha, float texel) {
        // Blend mode and alpha and colour modulation are set on the texture before every copy,
        // because one texture is shared by records with different settings.
        SDL_SetTextureBlendMode(t, sdl_blend(d.blend));
        SDL_SetTextureAlphaMod(t, alpha);
        SDL_SetTextureColorMod(t, Uint8(d.r), Uint8(d.g), Uint8(d.b));
        // The box starts at the record's position plus the offset scaled by the record's scale,
        // and its size is the source size in texels divided by texels per logical pixel: a
        // 16-texel glyph at font scale 2 with sx 1 is 8 logical pixels wide.
        const SDL_FRect box{d.x + ox * d.sx, d.y + oy * d.sy, float(src.w) / texel * d.sx,
                            float(src.h) / texel * d.sy};
        // Measured from the box's corner, this point is the record's own position, so turning
        // happens about (x, y) as in the header comment.
        const SDL_FPoint centre{-ox * d.sx, -oy * d.sy};
        // SDL reads the angle in degrees, turning clockwise.
        SDL_RenderCopyExF(renderer_.get(), t, &src, &box, d.rotation, &centre, SDL_FLIP_NONE);
    }
    bench::window_ptr window_;
    bench::renderer_ptr renderer_;
    // Uploaded pictures keyed by image id, filled in open.
    std::map<std::int32_t, texture_ptr> pictures_;
    texture_ptr atlas_;
    texture_ptr target_;  // the picture drawn into at the drawing scale, when the peer draws through one
    bool through_target_ = false;
    int window_w_ = 640, window_h_ = 480;
    bool shown_ = false;
    float scale_ = 1;
    // Start of the atlas pixels seen in open; draw subtracts it from glyph pointers to find each
    // glyph's place in the atlas texture.
    const std::uint32_t *atlas_base_ = nullptr;
    std::string name_;
};

// --- 1. the heavy frame

// The heavy frame at a drawing scale, in a hidden window of the target's size.
void heavy_frame_at(double scale, int repeats) {
    // Booting at the scale sets the back buffer's size, which is read just below to size the
    // window and the peers alike.
    bench::boot_headless_game(scale);
    bench::make_heavy_scene();
    const int target_w = platform::back_buffer().width, target_h = platform::back_buffer().height;
    std::printf("  at %g (%d x %d pixels, the window as large):\n", scale, target_w, target_h);
    std::string error;
    // The GL window is as large as the target, so nothing is scaled between target and window.
    auto screen = platform::sdl::hidden_gl_screen::open(error, target_w, target_h);
    if (!screen) {
        std::printf("  no OpenGL 3.3: %s\n", error.c_str());
        return;
    }
    platform::gl::gl_renderer &gl = screen->renderer();
    using get_string = const unsigned char *(*)(unsigned);
    // glGetString is looked up through SDL at run time, and the context line is printed only when
    // the lookup succeeds.
    if (auto version = reinterpret_cast<get_string>(SDL_GL_GetProcAddress("glGetString")))
        std::printf("  GL context: %s, %s\n", version(0x1F02 /* GL_VERSION */),
                    version(0x1F01 /* GL_RENDERER */));
    // One untimed frame first: it records the draw log that every replay and peer below uses, and
    // warms up the GL path.
    bench::restore_heavy_scene();
    bench::run_heavy_frame();
    // The log is held in a local vector of its own, so later frames that refill platform::draw_log
    // do not change what is replayed.
    const std::vector<platform::draw_record> log = platform::draw_log();
    gl.flush();
    screen->swap();

    // Each vector gets one sample per repeat. paired and through_paired hold per-turn ratios, so
    // each peer is compared with the ours-turn just before it.
    std::vector<double> frame_cpu, swap_wall, swap_cpu, log_cpu, log_swap_cpu, queue_cpu, flush_cpu, peer_cpu,
        peer_present, peer_present_cpu, soft_cpu, paired, through_cpu, through_paired;
    // Ours and SDL's in turns (ABAB), each in its own context made current before its timing starts, so
    // that a change in the machine's load hits both alike. The second peer draws as ours does, into a
    // 640 x 480 picture that is then copied into the window.
    sdl_peer peer(false, target_w, target_h), through(true, target_w, target_h);
    // The through-target peer is opened only when the direct peer opened, and the loop below skips
    // it otherwise.
    const bool peer_open = peer.open(log);
    const bool through_open = peer_open && through.open(log);
    for (int i = 0; i < repeats; ++i) {
        // Ours is made current before its clock starts, because the peers' turns leave their own
        // contexts current.
        screen->make_current();
        // The scene is restored each repeat, so every repeat draws the same game state rather than
        // a later one.
        bench::restore_heavy_scene();
        double c0 = thread_ms();
        bench::run_heavy_frame();
        gl.flush();
        // The whole-frame figure includes the flush to GL but not the swap, which is timed on its
        // own just after.
        frame_cpu.push_back(thread_ms() - c0);
        c0 = thread_ms();
        const double w0 = wall_ms();
        screen->swap();
        swap_cpu.push_back(thread_ms() - c0);
        swap_wall.push_back(wall_ms() - w0);

        c0 = thread_ms();
        // The saved log is drawn again without the game's logic. c1 splits the figure, so queueing
        // plus issuing equals log_cpu.
        platform::redraw(log);
        const double c1 = thread_ms();
        gl.flush();
        log_cpu.push_back(thread_ms() - c0);
        queue_cpu.push_back(c1 - c0);
        flush_cpu.push_back(thread_ms() - c1);
        const double s0 = thread_ms();
        screen->swap();
        log_swap_cpu.push_back(thread_ms() - s0);

        // Without a peer the loop goes on with ours only, and the peer vectors stay empty.
        if (!peer_open) continue;
        peer.make_current();
        c0 = thread_ms();
        peer.draw(log);
        peer_cpu.push_back(thread_ms() - c0);
        c0 = wall_ms();
        const double p0 = thread_ms();
        peer.present();
        peer_present.push_back(wall_ms() - c0);
        peer_present_cpu.push_back(thread_ms() - p0);
        // Ours over the peer, both including their swap or present: 2.0 + 0.4 ms against 3.0 ms
        // gives 0.8, and below 1 means ours used less CPU in that turn.
        paired.push_back((log_cpu.back() + log_swap_cpu.back()) /
                         (peer_cpu.back() + peer_present_cpu.back()));

        if (!through_open) continue;
        through.make_current();
        c0 = thread_ms();
        through.draw(log);
        // This peer's draw and present are timed together, so its ratio is against that single
        // figure.
        through.present();
        through_cpu.push_back(thread_ms() - c0);
        through_paired.push_back((log_cpu.back() + log_swap_cpu.back()) / through_cpu.back());
    }
    // Ours is current again for the software loop, and for handing the GL renderer back
    // afterwards.
    screen->make_current();
    // The software rasterizer on the same frame, for reference.
    platform::use_renderer(nullptr);
    // The software frames are timed without a swap, since no window is drawn to.
    for (int i = 0; i < repeats; ++i) {
        bench::restore_heavy_scene();
        const double c0 = thread_ms();
        bench::run_heavy_frame();
        soft_cpu.push_back(thread_ms() - c0);
    }
    // GL is handed back so the next section, or the next scale's boot, starts with it.
    platform::use_renderer(&gl);

    std::size_t images = 0, texts = 0;
    for (const auto &d : log)
        images += d.op == platform::draw_op::image, texts += d.op == platform::draw_op::text;
    std::printf("  %zu draws (%zu pictures, %zu texts); GL through Mesa llvmpipe (software GL) in Xvfb\n",
                log.size(), images, texts);
    row("GL renderer: whole game frame, CPU to swap", frame_cpu);
    row("GL renderer: the frame's draw log only, CPU to swap", log_cpu);
    row("  of which queueing the draws", queue_cpu);
    row("  of which issuing them to GL (llvmpipe runs vertices here)", flush_cpu);
    row("GL renderer: the swap (blit + SwapWindow), wall", swap_wall);
    row("GL renderer: the swap, game thread CPU", swap_cpu);
    if (peer_open) {
        const std::string a = "SDL_Renderer (" + peer.name() + "): same log, CPU to present";
        row(a.c_str(), peer_cpu);
        row("SDL_Renderer: SDL_RenderPresent (issues its queue), CPU", peer_present_cpu);
        row("SDL_Renderer: SDL_RenderPresent, wall", peer_present);
        if (through_open)
            row("SDL_Renderer into a target of that size, copied to the window, CPU", through_cpu);
    } else {
        std::printf("  SDL_Renderer with SDL_RENDERER_ACCELERATED: none (%s)\n", SDL_GetError());
    }
    row("software rasterizer: whole game frame, CPU", soft_cpu);
    if (peer_open) {
        // The sum of two medians is not the median of the per-turn sums, so the printed ratio of
        // summed medians and the median of the pairs can differ; both are shown.
        auto sum_median = [](const std::vector<double> &a, const std::vector<double> &b) {
            return percentile(a, 0.5) + percentile(b, 0.5);
        };
        std::printf(
            "  ours / SDL_Renderer, same log in turns, CPU including the swap or present: %.3f (medians"
            " %.3f against %.3f ms; median of the pairs %.3f), goal below 1: %s\n",
            sum_median(log_cpu, log_swap_cpu) / sum_median(peer_cpu, peer_present_cpu),
            sum_median(log_cpu, log_swap_cpu), sum_median(peer_cpu, peer_present_cpu),
            percentile(paired, 0.5), percentile(paired, 0.5) < 1 ? "met" : "not met");
        if (through_open)
            std::printf(
                "  ours / SDL_Renderer drawing into a target of that size as ours does, same turns: %.3f"
                " (medians %.3f against %.3f ms; median of the pairs %.3f)\n",
                sum_median(log_cpu, log_swap_cpu) / percentile(through_cpu, 0.5),
                sum_median(log_cpu, log_swap_cpu), percentile(through_cpu, 0.5),
                percentile(through_paired, 0.5));
    }
    // The goal applies only at scale 1, with a median at most 0.5 ms.
    if (scale == 1) tools::goal("GL heavy frame CPU to swap, median", percentile(frame_cpu, 0.5), 0.5, "ms");
}

void heavy_frame_section(int repeats) {
    std::printf(
        "\n1. Heavy frame (late \"Bladeburst!\" scene), game thread CPU up to the buffer swap, at\n"
        "   the drawing scales 1, 2 and 3\n");
    // Each scale boots the game afresh and opens its own GL window.
    for (const double scale : {1.0, 2.0, 3.0}) heavy_frame_at(scale, repeats);
}

// --- 2. whole games

// The machine's own noise, the peer of a frame's CPU time: a fixed loop of arithmetic timed the same way.
// On a shared or virtual machine the thread clock now and then counts time the thread did not run, so a
// worst frame is only as good as the worst of work that never varies.
std::vector<double> fixed_work_cpu(int samples) {
    std::vector<double> v;
    // volatile keeps the compiler from folding or dropping the loop, so each sample does the same
    // work.
    volatile double x = 1;
    for (int i = 0; i < samples; ++i) {
        const double c0 = thread_ms();
        // A fixed count of 100000 steps, which the row below labels as about 0.3 ms.
        for (int k = 0; k < 100000; ++k) x = x * 1.0000001 + 1e-9;
        v.push_back(thread_ms() - c0);
    }
    return v;
}

// A frame's screen in one letter: play, pause, title menu, game over.
const char *screen_letter(screen shown) {
    // The letters match the legend printed with the frames over 1 ms; any other screen value
    // prints "?".
    switch (shown) {
        case screen::play:
            return "p";
        case screen::pause:
            return "z";
        case screen::title:
            return "t";
        case screen::game_over:
            return "g";
        default:
            return "?";
    }
}

void whole_games_section(const fs::path &scripts) {
    // Each replay runs this many times, and each frame's cost is the least of them.
    constexpr int runs = 3;
    std::printf(
        "\n2. Whole games with the GL renderer: every loop frame of the golden replays (llvmpipe),\n"
        "   each replay %d times in a fresh GL context; a frame's cost is its least CPU over the runs\n"
        "   (what a frame really does repeats in every run, the machine's noise does not)\n",
        runs);
    std::vector<fs::path> files;
    // Only .txt files count as replay scripts, sorted so the replays print in the same order on
    // every run.
    for (const auto &e : fs::directory_iterator(scripts))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<double> all_cpu, all_min, all_wall;
    for (const fs::path &f : files) {
        tools::script r = tools::read_script_file(f);
        // A script that fails to read is reported on standard error and skipped; the others still
        // run.
        if (!r.ok()) {
            std::fprintf(stderr, "saltburst-bench-desktop: %s\n", r.error.c_str());
            continue;
        }
        std::vector<std::vector<double>> cpu_runs;
        std::vector<double> wall;
        std::vector<screen> screens;  // the screen each frame ended on
        for (int run = 0; run < runs; ++run) {
            std::string error;
            // A fresh hidden GL screen per run. If one cannot be opened, the whole section ends
            // there, without the summary rows.
            auto screen = platform::sdl::hidden_gl_screen::open(error);
            if (!screen) {
                std::printf("  no OpenGL 3.3: %s\n", error.c_str());
                return;
            }
            // Set in on_present just before the swap, so a frame's figure runs from its start to
            // the swap and leaves the swap out.
            double cpu_at_swap = 0;
            std::vector<double> cpu;
            tools::replay_hooks hooks;
            // The replay's headless platform is pointed at this run's GL renderer before it
            // starts.
            hooks.prepare = [&](platform::headless &) { platform::use_renderer(&screen->renderer()); };
            hooks.on_present = [&](int) {
                screen->renderer().flush();
                cpu_at_swap = thread_ms();
                screen->swap();
            };
            hooks.each_frame = [&](const tools::frame_times &t) {
                cpu.push_back(cpu_at_swap - t.cpu_start);
                // Screens and wall times come from the first run only, and frame i in them is
                // frame i of every run.
                if (run == 0) screens.push_back(game_state);
                if (run == 0) wall.push_back(t.wall);
            };
            // A script without a seed replays with seed 1.
            tools::run_replay(r.events, r.seed.value_or(1), hooks);
            // The renderer is detached before the screen that owns it goes out of scope at the end
            // of the run.
            platform::use_renderer(nullptr);
            cpu_runs.push_back(std::move(cpu));
        }
        // Frame by frame minimum over the runs, up to the shorter length: a frame at 0.9, 1.4 and
        // 0.8 ms counts as 0.8 ms.
        std::vector<double> least = cpu_runs.front();
        for (const auto &c : cpu_runs)
            for (std::size_t i = 0; i < least.size() && i < c.size(); ++i)
                least[i] = std::min(least[i], c[i]);
        std::size_t worst_at = std::max_element(least.begin(), least.end()) - least.begin();
        const std::string name = f.stem().string();
        const std::string a = name + ": CPU to swap, least of the runs",
                          b = name + ": CPU to swap, every run", c = name + ": whole frame with swap, wall";
        row(a.c_str(), least);
        // Frame numbers are printed counting from 1.
        std::printf("  %-52s frame %zu\n", "  its worst frame", worst_at + 1);
        // Every frame over the goal, so that a slow kind of frame can be found and looked at.
        std::string over;
        int over_count = 0;
        // At most 12 frames over 1 ms are listed with their screen letter; a trailing " ..." shows
        // there were more.
        for (std::size_t i = 0; i < least.size(); ++i)
            if (least[i] > 1.0 && ++over_count <= 12)
                over += " " + std::to_string(i + 1) + screen_letter(screens[i]);
        if (over_count > 12) over += " ...";
        if (over_count > 0)
            std::printf("  %-52s%s\n", "  its frames over 1 ms (p play, z pause, t title, g over)",
                        over.c_str());
        std::vector<double> every;
        // Every run's samples, concatenated, for the row that shows the noise the least-of-runs
        // figure removes.
        for (const auto &cr : cpu_runs) every.insert(every.end(), cr.begin(), cr.end());
        row(b.c_str(), every);
        row(c.c_str(), wall);
        all_min.insert(all_min.end(), least.begin(), least.end());
        all_cpu.insert(all_cpu.end(), every.begin(), every.end());
        all_wall.insert(all_wall.end(), wall.begin(), wall.end());
    }
    row("all replays: CPU to swap, least of the runs", all_min);
    row("all replays: CPU to swap, every run", all_cpu);
    row("all replays: whole frame with swap, wall", all_wall);
    // As many samples of the fixed loop as frames timed, so both rows rest on the same count.
    const std::vector<double> noise = fixed_work_cpu(static_cast<int>(all_cpu.size()));
    row("the peer: a fixed ~0.3 ms loop, CPU, as many samples", noise);
    std::printf(
        "  worst frame (least of the runs) / the fixed loop's median: %.2f\n",
        all_min.empty() ? 0.0 : *std::max_element(all_min.begin(), all_min.end()) / percentile(noise, 0.5));
    // The goal: the worst frame over all replays, least of the runs, at most 1 ms.
    tools::goal("worst GL replay frame CPU to swap, least of the runs",
                all_min.empty() ? 0.0 : *std::max_element(all_min.begin(), all_min.end()), 1.0, "ms");
}

// --- 3. CPU while the window is inactive

// A /proc stat file's name (the part in brackets) and the CPU its process or thread has used so far, in
// milliseconds; none when it cannot be read.
std::optional<std::pair<std::string, double>> read_stat(const fs::path &stat) {
    std::ifstream in(stat);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last ')' is searched for, because the name itself may hold ')' or spaces; an unreadable
    // or empty file has neither bracket and gives none.
    const auto open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return std::nullopt;
    // Skipping ") " makes the first token field 3 of the stat line, so the count below follows the
    // stat fields' numbering.
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields 14 and 15 are user and system time in clock ticks. A line too short leaves them at 0.
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    // Ticks are turned into milliseconds: 250 ticks at 100 ticks a second is 2500 ms.
    return std::make_pair(
        text.substr(open + 1, close - open - 1),
        static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK)));
}

double process_cpu_ms(pid_t pid) {
    // 0 when the stat file cannot be read.
    const auto stat = read_stat("/proc/" + std::to_string(pid) + "/stat");
    return stat ? stat->second : 0;
}

// Drains SDL's event queue every 20 ms until the time is up, so events for this process's own
// windows are handled while it waits.
void pump_for(double seconds) {
    const double end = wall_ms() + seconds * 1000;
    SDL_Event e;
    while (wall_ms() < end) {
        while (SDL_PollEvent(&e)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void inactive_section(const fs::path &game, const fs::path &data, double seconds) {
    std::printf("\n3. Window inactive: CPU of the real game over %.0f s (a fresh process, GL renderer)\n",
                seconds);
    if (!fs::exists(game)) {
        std::printf("  no game executable at %s\n", game.c_str());
        return;
    }
    // The game runs in a directory made by tools::work_dir from the data directory.
    tools::work_dir dir(data, "saltburst-desk");
    const pid_t pid = fork();
    // In the child: exit code 127 when the directory change or the exec fails; audio goes to SDL's
    // dummy driver.
    if (pid == 0) {
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(game.c_str(), game.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // Video is initialised here only to create and focus the other window.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    // Time for the splash to end before the active figure is taken.
    pump_for(4);  // the splash, then the title menu
    // The active figure is the game's CPU over the same length of time as the inactive one, so the
    // two shares compare directly.
    const double active0 = process_cpu_ms(pid);
    pump_for(seconds);
    const double active = process_cpu_ms(pid) - active0;

    // Another window takes the focus.
    bench::window_ptr other(SDL_CreateWindow("other", 10, 10, 64, 64, SDL_WINDOW_SHOWN));
    // The pause lets the new window be mapped before it is raised and given focus.
    pump_for(0.3);
    SDL_RaiseWindow(other.get());
    SDL_SetWindowInputFocus(other.get());
    // A second to settle after the focus change before the inactive figure starts.
    pump_for(1);
    const double idle0 = process_cpu_ms(pid);
    pump_for(seconds);
    const double idle = process_cpu_ms(pid) - idle0;
    // Focus is checked and printed, so a run where the other window never took focus shows beside
    // its figures.
    const bool focused = (SDL_GetWindowFlags(other.get()) & SDL_WINDOW_INPUT_FOCUS) != 0;
    // While inactive the game waits before its exit test, as the rules have it: a polite request may go
    // unanswered, so it is ended for good after a moment.
    kill(pid, SIGTERM);
    int status = 0;
    // Up to 20 checks 100 ms apart, about 2 s, before the forced end. The final blocking waitpid
    // reaps the child either way.
    for (int i = 0; i < 20 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // The window is destroyed before the video subsystem it belongs to is shut down.
    other.reset();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);

    // CPU milliseconds over the measured milliseconds: 150 ms over 10 s is 1.5 % of one core.
    const double active_share = 100.0 * active / (seconds * 1000),
                 idle_share = 100.0 * idle / (seconds * 1000);
    std::printf("  the other window %s the focus\n", focused ? "has" : "did NOT get");
    std::printf("  %-52s %8.2f %% of a core (%.0f ms CPU)\n", "game active (title menu at 60 Hz, the peer)",
                active_share, active);
    std::printf("  %-52s %8.2f %% of a core (%.0f ms CPU)\n", "game inactive, another window focused",
                idle_share, idle);
    // The goal: at most 1 % of a core while inactive.
    tools::goal("inactive CPU", idle_share, 1.0, "% of a core");
}

// --- 5. quitting: from a request to close to the end of the process

void quit_section(const fs::path &game, const fs::path &data, int runs) {
    std::printf("\n5. Quitting: the real game asked to close in its title menu, music playing (%d runs)\n",
                runs);
    if (!fs::exists(game)) {
        std::printf("  no game executable at %s\n", game.c_str());
        return;
    }
    // Milliseconds from the request to the child being reaped, one per run that ended within 5 s.
    std::vector<double> ends;
    for (int i = 0; i < runs; ++i) {
        // A fresh work directory per run, so no run starts from files a previous one left.
        tools::work_dir dir(data, "saltburst-desk");
        const pid_t pid = fork();
        if (pid == 0) {
            if (chdir(dir.path().c_str()) != 0) _exit(127);
            execl(game.c_str(), game.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
        // The splash runs its 431 frames and its 500 ms wait (longer on a busy machine), then the title
        // menu plays the intro track; a request made during the splash would wait for its end.
        std::this_thread::sleep_for(std::chrono::seconds(20));
        const double asked = wall_ms();
        kill(pid, SIGTERM);  // SDL makes it a request to close, as the window's close button is
        int status = 0;
        // Polling every 0.5 ms, so the figure is good to about half a millisecond, for at most 5
        // s.
        while (waitpid(pid, &status, WNOHANG) == 0 && wall_ms() - asked < 5000)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        const double ended = wall_ms() - asked;
        // A child still running is killed and reaped, reported, and left out of the figures.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::printf("  run %d: still running 5 s after the request\n", i + 1);
            continue;
        }
        ends.push_back(ended);
    }
    // With no run that ended in time, there are no rows.
    if (ends.empty()) return;
    row("request to close -> process ended", ends);
    std::printf("  %-52s %8.1f ms (the peer: the game's own wait after stopping the music)\n",
                "the game's wait", 500.0);
    // The goal: the median minus the game's 500 ms wait, at most 100 ms; a median of 560 ms counts
    // as 60 ms.
    tools::goal("process end after the game's 500 ms wait, median", percentile(ends, 0.5) - 500, 100, "ms");
}

// --- 4. pacing under the sleeping timer

void pacing_section(int frames) {
    std::printf("\n4. Pacing: %d frames through the desktop backend's present in Xvfb (no vsync there)\n",
                frames);
    SDL_DisplayMode mode{};
    // The real SDL backend is installed, so the frames below go through the game's own present and
    // pacing.
    platform::install_sdl_backend();
    set_window_title("Saltburst");
    open_display(640, 480, 0, 60, 0);
    // The refresh rate is read only for the printed line; 59 to 61 Hz reads as vsync asked for.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        std::printf("  display reports %d Hz: vsync is %s, then checked against the real intervals\n",
                    mode.refresh_rate,
                    mode.refresh_rate >= 59 && mode.refresh_rate <= 61 ? "asked for" : "not asked for");
    // The late frame sits in the middle: with 1000 frames it is frame 500.
    const int late_frame = frames / 2;
    std::vector<double> when;
    for (int i = 0; i < frames; ++i) {
        clear_screen();
        set_blend(blend_solid);
        set_color(i % 256, 80, 160);
        draw_rect(static_cast<float>(i % 600), 100, 40, 40);
        // The 50 ms sleep comes before present, so the frame reaches present late and the
        // intervals after it show whether the pacing tries to catch up.
        if (i == late_frame) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        present_frame();
        // Each frame's time is taken just after its present returns.
        when.push_back(wall_ms());
    }
    std::vector<double> steady;
    // The first frames are the vsync check's; the late frame and the one after it are reported apart.
    for (int i = 40; i + 1 < frames; ++i)
        if (i + 1 != late_frame + 0 && i != late_frame && i + 1 != late_frame + 1)
            steady.push_back(when[i + 1] - when[i]);
    std::printf("  intervals: p1 %.3f ms   p50 %.3f ms   p99 %.3f ms (goal 16.667 ms; n=%zu)\n",
                percentile(steady, 0.01), percentile(steady, 0.5), percentile(steady, 0.99), steady.size());
    // This reads three frames past the late one, which needs frames to be at least late_frame + 4.
    std::printf(
        "  a frame 50 ms late: shown after %.3f ms; the next three follow after %.3f, %.3f, %.3f ms"
        " (no catching up: about one period each)\n",
        when[late_frame] - when[late_frame - 1], when[late_frame + 1] - when[late_frame],
        when[late_frame + 2] - when[late_frame + 1], when[late_frame + 3] - when[late_frame + 2]);
    platform::install_backend(nullptr);  // closes the window

    // The peer: the same schedule and wait with nothing drawn and nothing shown, so the spread that is
    // left is the machine's (how late a sleeping thread is woken), not the frame's.
    platform::sdl::frame_schedule schedule;
    std::vector<double> bare;
    double last = wall_ms();
    for (int i = 0; i < frames; ++i) {
        platform::sdl::wait_until(schedule.frame_ready(platform::sdl::pacing_clock::now()));
        schedule.frame_shown(platform::sdl::pacing_clock::now());
        const double now = wall_ms();
        // The first 40 intervals are dropped here too, and last is updated every frame so each
        // sample is one interval.
        if (i >= 40) bare.push_back(now - last);
        last = now;
    }
    std::printf(
        "  the peer, the bare timer (same schedule and wait, no drawing, no swap): p1 %.3f ms   p50 %.3f ms"
        "   p99 %.3f ms\n",
        percentile(bare, 0.01), percentile(bare, 0.5), percentile(bare, 0.99));
    // Above 1 means drawing and swapping add spread beyond the timer's own.
    std::printf("  ours p99 / the bare timer's p99: %.2f\n",
                percentile(steady, 0.99) / percentile(bare, 0.99));
}

// --- 6. the whole process in play at the display's size

// Each of this process's threads: its name and the CPU it has used so far, by thread id.
std::map<int, std::pair<std::string, double>> thread_cpu() {
    // Threads whose stat cannot be read are left out; the key is the thread id taken from the task
    // directory's name.
    std::map<int, std::pair<std::string, double>> out;
    for (const auto &entry : fs::directory_iterator("/proc/self/task"))
        if (auto stat = read_stat(entry.path() / "stat"))
            out[std::stoi(entry.path().filename().string())] = std::move(*stat);
    return out;
}

// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double status_mb(const std::string &key) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
    return 0;
}

// The child's side: `seconds` of a scene ("title" or "heavy", the late "Bladeburst!" field) in the real
// game's window at the display's size, drawn the way the environment asks ("sdl-renderer": SDL2's own
// accelerated renderer drawing the scene's draw log at the same size instead), then one line with the
// frames, the whole process's CPU per frame (every thread), the busiest threads and the memory.
int whole_child(const std::string &way, const std::string &scene, double seconds) {
    // Both ways end up as a frame function with the same warm-up and timing below, so their RESULT
    // lines compare.
    int frames = 0;
    std::function<void()> frame;
    std::unique_ptr<sdl_peer> peer;
    std::vector<platform::draw_record> log;
    platform::sdl::frame_schedule schedule;
    // The peer way builds one frame's draw log in a headless game at the scale that fits the
    // display, then replays that single log every frame through a shown peer that draws through a
    // target.
    if (way == "sdl-renderer") {
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_DisplayMode mode{};
        SDL_GetDesktopDisplayMode(0, &mode);
        bench::boot_headless_game(platform::sdl::letterbox_scale(mode.w, mode.h));
        if (scene == "heavy") bench::make_heavy_scene();
        if (scene == "heavy") bench::restore_heavy_scene();
        // The log is cleared first, so it holds only the frame run next.
        platform::draw_log().clear();
        run_frame();
        log = platform::draw_log();
        // Logging is turned off once the log is taken, so later frames do not grow it.
        platform::set_logging(false);
        peer = std::make_unique<sdl_peer>(true, mode.w, mode.h, true);
        if (!peer->open(log)) {
            std::printf("no SDL renderer: %s\n", SDL_GetError());
            return 1;
        }
        // The peer frame waits on the same frame_schedule as the bare timer in the pacing section.
        frame = [&] {
            peer->draw(log);
            peer->present();
            platform::sdl::wait_until(schedule.frame_ready(platform::sdl::pacing_clock::now()));
            schedule.frame_shown(platform::sdl::pacing_clock::now());
        };
    } else {
        platform::install_sdl_backend();
        // A fixed seed, and an escape press and release queued before startup so the splash is
        // skipped and the title menu comes first.
        platform::force_seed(1);
        platform::input_key(key_escape, true);  // the splash is skipped
        platform::input_key(key_escape, false);
        startup();
        if (scene == "heavy") {
            bench::make_heavy_scene();
            // The heavy scene is restored before each frame, so every frame draws the same state.
            frame = [] {
                bench::restore_heavy_scene();
                bench::run_heavy_frame();
            };
        } else {
            frame = [] { run_frame(); };
        }
        platform::set_logging(false);
    }
    // 60 untimed frames before the per-thread CPU is first read.
    for (int i = 0; i < 60; ++i) frame();  // settled in
    const auto threads0 = thread_cpu();
    const double wall0 = wall_ms();
    // Frames run until the wall time is up, so the count depends on how fast they go.
    for (; wall_ms() - wall0 < seconds * 1000; ++frames) frame();
    const double wall = wall_ms() - wall0;
    const auto threads1 = thread_cpu();
    double total = 0;
    std::vector<std::pair<double, std::string>> busiest;
    // Only threads alive at the end are counted; one started during the timing counts from 0.
    for (const auto &[tid, named] : threads1) {
        const auto before = threads0.find(tid);
        const double used = named.second - (before == threads0.end() ? 0.0 : before->second.second);
        total += used;
        busiest.emplace_back(used, named.first);
    }
    // Sorting through reverse iterators gives descending order, busiest first.
    std::sort(busiest.rbegin(), busiest.rend());
    // The field order is fixed and read back by sscanf in the parent: frames, ms CPU per frame,
    // percent of a core, resident MB, peak MB, back buffer width, anonymous resident MB, then up
    // to four thread:percent pairs.
    std::printf("RESULT %d %.3f %.1f %.1f %.1f %d %.1f", frames, total / frames, 100 * total / wall,
                status_mb("VmRSS"), status_mb("VmHWM"), platform::back_buffer().width, status_mb("RssAnon"));
    for (std::size_t i = 0; i < busiest.size() && i < 4; ++i)
        std::printf(" %s:%.0f", busiest[i].second.c_str(), 100 * busiest[i].first / wall);
    std::printf("\n");
    // stdout is flushed by hand because std::_Exit may not flush streams.
    std::fflush(stdout);
    // std::_Exit ends the process without running destructors or atexit handlers.
    std::_Exit(0);
}

// Runs a child of this program for the figure and returns its result line ("" when it gave none).
std::string run_whole_child(const fs::path &self, const fs::path &dir, const std::string &way,
                            const std::string &scene, double seconds, const std::vector<std::string> &env) {
    // The child's standard output goes into this pipe; its standard error is left as it was.
    int out[2];
    if (pipe(out) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        if (chdir(dir.c_str()) != 0) _exit(127);
        // The renderer and scale variables are cleared, so only the entries in env apply to the
        // child.
        unsetenv("SALTBURST_RENDERER");
        unsetenv("SALTBURST_SCALE");
        // strdup gives each string storage that lasts, as putenv keeps the pointer it is given.
        for (const std::string &e : env) putenv(strdup(e.c_str()));
        const std::string secs = std::to_string(seconds);
        // These arguments match main's five-argument "--whole-child" check.
        execl(self.c_str(), self.c_str(), "--whole-child", way.c_str(), scene.c_str(), secs.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    // The parent closes its write end, so read returns 0 once the child has exited.
    close(out[1]);
    std::string text;
    char buf[512];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const auto at = text.find("RESULT ");
    // Text after "RESULT " up to the newline; with no newline it takes the rest, and with no
    // marker it gives "".
    return at == std::string::npos ? "" : text.substr(at + 7, text.find('\n', at) - at - 7);
}

void whole_process_section(const fs::path &self, const fs::path &data, double seconds) {
    // Video is opened briefly, only to read the display size for the heading.
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_DisplayMode mode{};
    SDL_GetDesktopDisplayMode(0, &mode);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::printf(
        "\n6. The whole process at %d x %d for %.0f s, every thread counted (GL's own workers too): the\n"
        "   title menu and the heavy late \"Bladeburst!\" scene, a fresh process each (its start-up line\n"
        "   on standard error above its row where it says one)\n",
        mode.w, mode.h, seconds);
    tools::work_dir dir(data, "saltburst-desk");
    // Each way is a label, the child's way argument and the environment entries passed to it.
    struct way {
        const char *label, *name;
        std::vector<std::string> env;
    } ways[] = {
        {"as the game chooses", "game", {}},
        {"GL at the window's scale", "game", {"SALTBURST_RENDERER=gl"}},
        {"GL at 1, stretched", "game", {"SALTBURST_RENDERER=gl", "SALTBURST_SCALE=1"}},
        {"software at the scale it fits", "game", {"SALTBURST_RENDERER=software"}},
        {"SDL_Renderer, same draws, same size", "sdl-renderer", {}},
    };
    for (const char *scene : {"title", "heavy"}) {
        std::printf("  %s:\n",
                    scene == std::string("title") ? "title menu" : "heavy late \"Bladeburst!\" scene");
        for (const way &w : ways) {
            const std::string r = run_whole_child(self, dir.path(), w.name, scene, seconds, w.env);
            int frames = 0, width = 0;
            double per_frame = 0, share = 0, rss = 0, peak = 0;
            char threads[256] = "";
            double anon = 0;
            // At least seven numbers are needed; the thread list is optional and read into at most
            // 255 characters.
            if (r.empty() || std::sscanf(r.c_str(), "%d %lf %lf %lf %lf %d %lf %255[^\n]", &frames,
                                         &per_frame, &share, &rss, &peak, &width, &anon, threads) < 7) {
                std::printf("    %-38s no result\n", w.label);
                continue;
            }
            std::printf("    %-38s %6.2f ms CPU a frame, %5.1f %% of a core, %4d frames, drawn %d wide; %s\n",
                        w.label, per_frame, share, frames, width, threads);
        }
    }
    std::printf("  resident memory, the way the game chooses, after the heavy scene:\n");
    // Each scale is a separate two-second heavy run, and the goal applies only at scale 4: a peak
    // of at most 96 MB.
    for (const char *scale : {"1", "2", "3", "4"}) {
        const std::string r =
            run_whole_child(self, dir.path(), "game", "heavy", 2, {std::string("SALTBURST_SCALE=") + scale});
        int frames = 0, width = 0;
        double per_frame = 0, share = 0, rss = 0, peak = 0, anon = 0;
        if (r.empty() || std::sscanf(r.c_str(), "%d %lf %lf %lf %lf %d %lf", &frames, &per_frame, &share,
                                     &rss, &peak, &width, &anon) < 7) {
            std::printf("    at %s: no result\n", scale);
            continue;
        }
        std::printf(
            "    at %s (%d wide): %6.1f MB resident (%5.1f MB of it the process's own, the rest mapped "
            "files: code and libraries), %6.1f MB at most%s\n",
            scale, width, rss, anon, peak,
            std::string(scale) == "4"
                ? (peak <= 96 ? "; goal at most 96 MB: met" : "; goal at most 96 MB: not met")
                : "");
    }
}

}  // namespace

int main(int argc, char **argv) {
    // A child started by run_whole_child takes this path and never reaches the sections.
    if (argc == 5 && std::string(argv[1]) == "--whole-child") {
        // Overwrite 0 keeps an audio driver the environment already names.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return whole_child(argv[2], argv[3], std::atof(argv[4]));
    }
    int repeats = 200, frames = 1000;
    double seconds = 10;
    int only = 0;
    // The game is looked for relative to this executable's directory unless --game says otherwise.
    fs::path game = fs::path(argv[0]).parent_path() / "../../../saltburst";
    // Flags come as flag-value pairs. Unknown flags are ignored, and so is a last flag without a
    // value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        // Repeats and seconds are kept at 1 or more.
        if (a == "--repeats") repeats = std::max(1, std::atoi(argv[i + 1]));
        if (a == "--seconds") seconds = std::max(1.0, std::atof(argv[i + 1]));
        // 0, the default, runs every section; 1 to 6 runs that one only.
        if (a == "--only") only = std::atoi(argv[i + 1]);
        if (a == "--game") game = argv[i + 1];
    }
    // Taken relative to the current directory, hence the check below that it is the repository
    // root.
    const fs::path data = fs::absolute("data"), scripts = fs::absolute("tests/replays");
    if (!fs::is_directory(data) || !fs::is_directory(scripts)) {
        std::fprintf(stderr,
                     "saltburst-bench-desktop: run it from the repository root (data/ and tests/replays/)\n");
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "saltburst-bench-desktop: no display; run it under xvfb-run -a\n");
        return 2;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Line buffering prints each line as it comes; fork copies stdio buffers, so text left
    // unflushed could also come out of a child.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf(
        "saltburst-bench-desktop: GL is Mesa llvmpipe (software GL) in Xvfb here; every figure's peer "
        "ran in the same run\n");
    const fs::path previous = fs::current_path();
    {
        // The block's scope ends after the directory is restored, so the work directory is gone
        // only once nothing runs in it.
        tools::work_dir dir(data, "saltburst-desk");
        fs::current_path(dir.path());
        if (only == 0 || only == 1) heavy_frame_section(repeats);
        if (only == 0 || only == 2) whole_games_section(scripts);
        fs::current_path(previous);
    }
    // weakly_canonical accepts a path that does not exist; the section checks for the game itself.
    if (only == 0 || only == 3) inactive_section(fs::weakly_canonical(game), data, seconds);
    if (only == 0 || only == 4) {
        tools::work_dir dir(data, "saltburst-desk");
        fs::current_path(dir.path());
        pacing_section(frames);
        fs::current_path(previous);
    }
    if (only == 0 || only == 5) quit_section(fs::weakly_canonical(game), data, 3);
    // The resolved path of this program, so the children run the same executable.
    if (only == 0 || only == 6) whole_process_section(fs::canonical("/proc/self/exe"), data, seconds);
    return 0;
}
