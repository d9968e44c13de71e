// saltburst-bench: the game's performance figures, each printed next to a peer measured in the same run:
// the heavy frame against SDL2's software renderer, whole replayed games, starting a music track
// against decoding it whole, start-up to the first frame, the memory of a whole game, and recordings.
#include <SDL.h>
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assets/embedded.h"
#include "figures.h"
#include "game.h"
#include "platform/core/font.h"
#include "platform/core/image.h"
#include "platform/core/raster.h"
#include "platform/core/raster_bands.h"
#include "platform/core/renderer.h"
#include "platform/core/sample_frame.h"
#include "platform/core/vorbis.h"
#include "platform/headless/headless.h"
#include "recordings.h"
#include "replay_run.h"
#include "replay_script.h"
#include "scene.h"
#include "sdl_peer.h"
#include "work_dir.h"

namespace fs = std::filesystem;

namespace {

// --- figures

using tools::time_call;
using tools::timing;
using tools::wall_ms;

void heading(const char *title) { std::printf("\n%s\n", title); }

void row(const char *what, const tools::summary &s, const char *unit = "ms") {
    tools::row(what, s, unit, 46, "median");
}

// --- replaying the recorded games

struct replay {
    std::string name;
    int seed = 1;
    std::vector<tools::script_event> events;
};

// Reads a replay script, its seed from a "seed N" comment (1 without one); a bad script is named and skipped.
bool read_replay(const fs::path &file, replay &out) {
    tools::script s = tools::read_script_file(file);
    if (!s.ok()) {
        std::fprintf(stderr, "saltburst-bench: %s\n", s.error.c_str());
        return false;
    }
    out.name = file.stem().string();
    out.seed = s.seed.value_or(1);
    out.events = std::move(s.events);
    return true;
}

std::vector<replay> read_replays(const fs::path &dir) {
    std::vector<fs::path> files;
    if (fs::is_directory(dir))
        for (const auto &entry : fs::directory_iterator(dir))
            if (entry.path().extension() == ".txt") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<replay> out;
    for (const fs::path &f : files) {
        replay r;
        if (read_replay(f, r)) out.push_back(std::move(r));
    }
    return out;
}

// Runs the whole game of the replay in this process; `each` gets the timing of every loop frame.
int run_replay(const replay &r, const std::function<void(const timing &)> &each) {
    tools::replay_hooks hooks;
    hooks.each_frame = [&each](const tools::frame_times &t) { each({t.cpu, t.wall}); };
    return tools::run_replay(r.events, r.seed, hooks).loop_frames;
}

// --- the heavy frame, drawn again from its draw log by our drawing calls and by SDL's renderer

using bench::make_texture;
using bench::sdl_blend;
using bench::texture_ptr;

// SDL2's software renderer drawing the same draw log with nearest sampling: each picture (and each text,
// made into one picture of its glyph run beforehand) copied with the same turn, scale, alpha and tint,
// into a target of the drawing scale's size (SDL's own render scale takes the logical positions there;
// the pictures are the game's own texels, made at that scale).
class sdl_peer {
  public:
    bool open(const std::vector<platform::draw_record> &log) {
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        const platform::frame_buffer &fb = platform::back_buffer();
        target_.reset(SDL_CreateRGBSurfaceWithFormat(0, fb.width, fb.height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!target_) return false;
        renderer_.reset(SDL_CreateSoftwareRenderer(target_.get()));
        if (!renderer_) return false;
        const auto scale = static_cast<float>(platform::draw_scale());
        SDL_RenderSetScale(renderer_.get(), scale, scale);
        for (const platform::draw_record &d : log) {
            if (d.op == platform::draw_op::image) {
                const auto key = std::make_pair(d.image, d.frame);
                if (pictures_.count(key)) continue;
                const platform::image_rec *rec = platform::find_image(d.image);
                if (!rec || !rec->has_frame(d.frame)) continue;
                const platform::texture_view v = rec->frame_view(d.frame);
                const auto texel = static_cast<float>(rec->scale);
                pictures_[key] = {make_texture(renderer_.get(), v.pixels, v.width, v.height, v.stride),
                                  rec->handle_x,
                                  rec->handle_y,
                                  0,
                                  0,
                                  static_cast<float>(v.width) / texel,
                                  static_cast<float>(v.height) / texel};
            } else if (d.op == platform::draw_op::text && !texts_.count(d.text)) {
                texts_[d.text] = text_picture(d.text);
            }
        }
        return true;
    }

    void draw(const std::vector<platform::draw_record> &log) {
        SDL_Renderer *r = renderer_.get();
        for (const platform::draw_record &d : log) {
            if (d.op == platform::draw_op::clear) {
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
                SDL_RenderClear(r);
                continue;
            }
            const Uint8 alpha = bench::sdl_alpha(d.alpha);
            if (d.op == platform::draw_op::rect) {
                bench::fill_rect(r, d);
                continue;
            }
            const picture *p = nullptr;
            if (d.op == platform::draw_op::image) {
                auto it = pictures_.find(std::make_pair(d.image, d.frame));
                if (it != pictures_.end()) p = &it->second;
            } else if (d.op == platform::draw_op::text) {
                auto it = texts_.find(d.text);
                if (it != texts_.end()) p = &it->second;
            }
            if (!p || !p->texture) continue;
            SDL_Texture *t = p->texture.get();
            SDL_SetTextureBlendMode(t, sdl_blend(d.blend));
            SDL_SetTextureAlphaMod(t, alpha);
            SDL_SetTextureColorMod(t, Uint8(d.r), Uint8(d.g), Uint8(d.b));
            // The handle (for text, the top-left corner) lands on (x, y); turning is about it.
            const float left = d.x + (p->offset_x - p->handle_x) * d.sx;
            const float top = d.y + (p->offset_y - p->handle_y) * d.sy;
            const SDL_FRect box{left, top, p->width * d.sx, p->height * d.sy};
            const SDL_FPoint centre{d.x - left, d.y - top};
            SDL_RenderCopyExF(r, t, nullptr, &box, d.rotation, &centre, SDL_FLIP_NONE);
        }
    }

  private:
    // Its place and size in logical pixels.
    struct picture {
        texture_ptr texture;
        float handle_x = 0, handle_y = 0;
        float offset_x = 0, offset_y = 0;  // where the picture's corner sits from the handle's origin
        float width = 0, height = 0;
    };

    // The text's glyphs laid out in one white picture with their coverage as alpha.
    picture text_picture(const std::string &text) {
        picture p;
        const std::vector<platform::placed_glyph> glyphs = platform::layout_text(font_id(), text);
        if (glyphs.empty()) return p;
        int x0 = 1 << 30, y0 = 1 << 30, x1 = -(1 << 30), y1 = -(1 << 30);
        for (const auto &g : glyphs) {
            x0 = std::min(x0, g.x), y0 = std::min(y0, g.y);
            x1 = std::max(x1, g.x + g.picture.width), y1 = std::max(y1, g.y + g.picture.height);
        }
        const int w = x1 - x0, h = y1 - y0;
        std::vector<std::uint32_t> texels(static_cast<std::size_t>(w) * h, 0x00FFFFFFu);
        for (const auto &g : glyphs)
            for (int j = 0; j < g.picture.height; ++j)
                for (int i = 0; i < g.picture.width; ++i) {
                    std::uint32_t &t = texels[static_cast<std::size_t>(g.y - y0 + j) * w + (g.x - x0 + i)];
                    const std::uint32_t a =
                        g.picture.pixels[static_cast<std::size_t>(j) * g.picture.stride + i] >> 24;
                    t = 0x00FFFFFFu | (std::max(a, t >> 24) << 24);
                }
        p.texture = make_texture(renderer_.get(), texels.data(), w, h, w);
        const auto texel = static_cast<float>(platform::font_scale(font_id()));
        p.offset_x = static_cast<float>(x0) / texel, p.offset_y = static_cast<float>(y0) / texel;
        p.width = static_cast<float>(w) / texel, p.height = static_cast<float>(h) / texel;
        return p;
    }

    static std::int32_t font_id() { return game_font.id; }

    bench::surface_ptr target_;
    bench::renderer_ptr renderer_;
    std::map<std::pair<std::int32_t, int>, picture> pictures_;
    std::map<std::string, picture> texts_;
};

// Draws a log to its last pixel, the draws the software renderer holds included, so that a timing
// leaves none of them for later.
void draw_through(const std::vector<platform::draw_record> &log) {
    platform::redraw(log);
    platform::finish_drawing();
}

// --- the sections of the table

void heavy_frame_section(int repeats) {
    heading(
        "1. Heavy frame (late \"Bladeburst!\": 30 bubbles, 10 explosions, 5 ring bursts, 40 sparks, banner)");
    bench::boot_headless_game();
    bench::make_heavy_scene();

    // The heavy frame as the game runs it, with the rasterizer on one thread and on two, taken in turns
    // so that both see the same load on the machine.
    const int threads = platform::raster_threads();
    std::vector<double> one_cpu, one_wall, two_cpu, two_wall;
    for (int i = 0; i < repeats; ++i)
        for (int n = 1; n <= 2; ++n) {
            platform::set_raster_threads(n);
            bench::restore_heavy_scene();
            const timing t = time_call(bench::run_heavy_frame);
            (n == 1 ? one_cpu : two_cpu).push_back(t.cpu);
            (n == 1 ? one_wall : two_wall).push_back(t.wall);
        }
    platform::set_raster_threads(threads);
    bench::restore_heavy_scene();
    bench::run_heavy_frame();
    const std::vector<platform::draw_record> log = platform::draw_log();
    std::size_t texts = 0;
    for (const auto &d : log) texts += d.op == platform::draw_op::text;
    // A fingerprint of the finished picture (FNV-1a), so a change to the rasterizer that alters a
    // single pixel shows.
    std::uint64_t print = 0xcbf29ce484222325ULL;
    for (const std::uint32_t px : platform::back_buffer().pixels) print = (print ^ px) * 0x100000001b3ULL;

    // Ours and SDL's on the same draws in turns (ABAB), so that a change in the machine's load hits both;
    // ours on one thread, so that the game thread's CPU is all of our CPU, as SDL's is all of its.
    platform::set_logging(false);
    const int threads_as_set = platform::raster_threads();
    platform::set_raster_threads(1);
    std::vector<double> ours_cpu, ours_wall, sdl_cpu, sdl_wall, paired;
    sdl_peer peer;
    const bool peer_open = peer.open(log);
    for (int i = 0; i < repeats; ++i) {
        const timing t = time_call([&] { draw_through(log); });
        ours_cpu.push_back(t.cpu);
        ours_wall.push_back(t.wall);
        if (!peer_open) continue;
        const timing p = time_call([&] { peer.draw(log); });
        sdl_cpu.push_back(p.cpu);
        sdl_wall.push_back(p.wall);
        paired.push_back(t.cpu / p.cpu);
    }
    platform::set_raster_threads(threads_as_set);
    platform::set_logging(true);

    std::printf("  %zu draws in the frame, %zu of them texts; picture fingerprint %016llx\n", log.size(),
                texts, static_cast<unsigned long long>(print));
    row("whole frame, two threads, wall", tools::summarize(two_wall));
    row("whole frame, two threads, game thread CPU", tools::summarize(two_cpu));
    row("whole frame, one thread, wall", tools::summarize(one_wall));
    row("whole frame, one thread, CPU", tools::summarize(one_cpu));
    row("its draws by our rasterizer, one thread, wall", tools::summarize(ours_wall));
    row("its draws by our rasterizer, one thread, CPU", tools::summarize(ours_cpu));
    if (peer_open) {
        row("same draws by SDL2 software renderer, CPU", tools::summarize(sdl_cpu));
        row("same draws by SDL2 software renderer, wall", tools::summarize(sdl_wall));
    } else
        std::printf("  SDL2 software renderer unavailable: %s\n", SDL_GetError());
    std::printf(
        "  (SDL: nearest sampling, mask drawn as blending, each text as one picture of its glyph run)\n");
    const platform::thread_decision d = platform::raster_thread_decision();
    if (d.calibrated)
        std::printf(
            "  thread decision: the game draws with %d rasterizer thread%s (%u hardware threads; start-up "
            "calibration %.3f ms with one, %.3f ms with two: a second only at 80 %% or less)\n",
            d.threads, d.threads == 1 ? "" : "s", d.hardware_threads, d.one_ms, d.two_ms);
    else
        std::printf(
            "  thread decision: the game draws with %d rasterizer thread%s (%u hardware threads, not "
            "calibrated)\n",
            d.threads, d.threads == 1 ? "" : "s", d.hardware_threads);
    tools::goal("heavy frame median, two threads (wall)", tools::summarize(two_wall).median, 4.0, "ms");
    tools::goal("heavy frame median, one thread (CPU)", tools::summarize(one_cpu).median, 4.0, "ms");
    if (peer_open) {
        const double cpu_ratio = tools::summarize(ours_cpu).median / tools::summarize(sdl_cpu).median;
        const double wall_ratio = tools::summarize(ours_wall).median / tools::summarize(sdl_wall).median;
        const double pair_ratio = tools::summarize(paired).median;
        std::printf(
            "  ours / SDL2, same draws taken in turns: CPU %.3f (median of the pairs %.3f), wall %.3f;"
            " SDL2 is %.2fx ours, goal at least 3x: %s\n",
            cpu_ratio, pair_ratio, wall_ratio, 1 / pair_ratio, 1 / pair_ratio >= 3 ? "met" : "not met");
    }
}

// A fresh game at the drawing scale in the heavy scene, drawn once: that frame's draws, with the logging
// of further draws off.
std::vector<platform::draw_record> heavy_frame_log(double scale) {
    bench::boot_headless_game(scale);
    bench::make_heavy_scene();
    bench::restore_heavy_scene();
    bench::run_heavy_frame();
    std::vector<platform::draw_record> log = platform::draw_log();
    platform::set_logging(false);
    return log;
}

// The heavy frame at a drawing scale: its draws by our rasterizer and by SDL2's software renderer into a
// target of the same size, in turns, both on one thread; and the sample frame the desktop measures at
// start-up, beside it.
void scaled_frame_section(int repeats) {
    heading(
        "7. Heavy frame at a drawing scale: our rasterizer and SDL2's software renderer, same draws, same\n"
        "   size, in turns, one thread each (CPU); the start-up sample frame beside them");
    const int threads_as_set = platform::raster_threads();
    // Where the spans take eight pixels at a time, the same draws with four beside them, in turns.
    const int lanes = platform::raster_lanes();
    std::printf("  bilinear spans %d pixels at a time (the widest here: %d)\n", lanes,
                platform::widest_raster_lanes());
    std::map<double, double> ours_at, sdl_at;
    for (const double scale : {1.0, 2.0, 2.25, 3.0}) {
        const std::vector<platform::draw_record> log = heavy_frame_log(scale);
        platform::set_raster_threads(1);
        sdl_peer peer;
        const bool peer_open = peer.open(log);
        std::vector<double> ours, four, at_once, sdl, whole, paired;
        for (int i = 0; i < repeats; ++i) {
            ours.push_back(time_call([&] { draw_through(log); }).cpu);
            if (lanes > 4) {
                platform::set_raster_lanes(4);
                four.push_back(time_call([&] { draw_through(log); }).cpu);
                platform::set_raster_lanes(lanes);
            }
            // The same draws drawn each as it comes, the whole frame at a time, as a peer in turns.
            platform::set_software_drawing(false);
            at_once.push_back(time_call([&] { draw_through(log); }).cpu);
            platform::set_software_drawing(true);
            if (peer_open) {
                sdl.push_back(time_call([&] { peer.draw(log); }).cpu);
                paired.push_back(sdl.back() / ours.back());
            }
            bench::restore_heavy_scene();
            whole.push_back(time_call(bench::run_heavy_frame).cpu);
        }
        std::vector<double> sample;
        {
            const platform::sample_frame scene(scale);
            for (int i = 0; i < repeats; ++i) sample.push_back(time_call([&] { scene.draw(i); }).cpu);
        }
        platform::set_raster_threads(threads_as_set);
        platform::set_logging(true);
        const platform::frame_buffer &fb = platform::back_buffer();
        std::printf("  at %g (%d x %d pixels):\n", scale, fb.width, fb.height);
        row("  whole heavy frame, one thread, CPU", tools::summarize(whole));
        row("  its draws by our rasterizer, one thread, CPU", tools::summarize(ours));
        if (!four.empty()) row("  the same with four-pixel spans, CPU", tools::summarize(four));
        row("  the same, each draw as it comes, CPU", tools::summarize(at_once));
        if (peer_open) {
            row("  the same by SDL2's software renderer, CPU", tools::summarize(sdl));
            std::printf("  %-46s %8.2f x ours (median of the pairs)\n", "  SDL2 / ours",
                        tools::summarize(paired).median);
            sdl_at[scale] = tools::summarize(paired).median;
        }
        row("  the start-up sample frame, one thread, CPU", tools::summarize(sample));
        ours_at[scale] = tools::summarize(whole).median;
    }
    std::printf("  whole heavy frame at 2 / at 1: %.2f (4 times the pixels); at 3 / at 1: %.2f (9 times)\n",
                ours_at[2.0] / ours_at[1.0], ours_at[3.0] / ours_at[1.0]);
    // The goal at 2 is a fixed 8 ms: 2.7 times the heavy frame at 1 as it was when the goal was set
    // (2.96 ms). Against the frame at 1 as measured now, every gain at 1 would count against the frame
    // at 2, so that ratio is shown above as a figure only.
    tools::goal("heavy frame at 2, one thread (CPU)", ours_at[2.0], 8.0, "ms");
    std::printf("  that is %.2f times the heavy frame at 1 when the goal was set (2.96 ms), at most 2.7\n",
                ours_at[2.0] / (8.0 / 2.7));
    if (sdl_at.count(2.0))
        std::printf("  goal: SDL2's software renderer at 2 at least 3 x ours: %.2f x: %s\n", sdl_at[2.0],
                    sdl_at[2.0] >= 3 ? "met" : "not met");
}

// Where the heavy frame's time goes: each draw of the log timed on its own (thread CPU, the median over
// the repeats), summed by kind, and the costliest draws listed.
void draw_costs_section(int repeats, double scale) {
    heading(
        "6. The heavy frame draw by draw (our rasterizer, one thread, CPU, medians; only when asked for)");
    std::printf("  at a drawing scale of %g\n", scale);
    const std::vector<platform::draw_record> log = heavy_frame_log(scale);
    std::vector<std::vector<double>> each(log.size());
    std::vector<platform::draw_record> one(1);
    // On one thread: with two, a large draw's rows are shared with a worker whose CPU this thread's
    // clock does not count.
    const int threads_as_set = platform::raster_threads();
    platform::set_raster_threads(1);
    for (int i = 0; i < repeats; ++i)
        for (std::size_t k = 0; k < log.size(); ++k) {
            one[0] = log[k];
            const double t0 = tools::thread_ms();
            draw_through(one);
            each[k].push_back(tools::thread_ms() - t0);
        }
    platform::set_raster_threads(threads_as_set);
    platform::set_logging(true);
    auto kind = [](const platform::draw_record &d) {
        const char *op = d.op == platform::draw_op::image  ? "image"
                         : d.op == platform::draw_op::text ? "text"
                         : d.op == platform::draw_op::rect ? "rect"
                                                           : "clear";
        const bool turned = d.rotation != 0 || d.sx != 1 || d.sy != 1;
        std::string picture;
        if (const platform::image_rec *rec = platform::find_image(d.image);
            rec && d.op == platform::draw_op::image)
            picture = " #" + std::to_string(d.image) + "." + std::to_string(d.frame) + " (" +
                      std::to_string(rec->width) + "x" + std::to_string(rec->height) + ")";
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s blend %d %s%s", op, d.blend, turned ? "turned" : "straight",
                      picture.c_str());
        return std::string(buf);
    };
    std::map<std::string, std::pair<double, int>> by_kind;
    std::vector<std::pair<double, std::size_t>> costs;
    double total = 0;
    for (std::size_t k = 0; k < log.size(); ++k) {
        const double m = tools::summarize(each[k]).median;
        total += m;
        auto &[sum, count] = by_kind[kind(log[k])];
        sum += m, ++count;
        costs.emplace_back(m, k);
    }
    std::vector<std::pair<double, std::string>> kinds;
    for (const auto &[name, sc] : by_kind)
        kinds.emplace_back(sc.first, name + " x" + std::to_string(sc.second));
    std::sort(kinds.rbegin(), kinds.rend());
    std::printf("  sum of the draws' medians %.3f ms\n", total);
    for (const auto &[ms, name] : kinds)
        std::printf("  %-48s %8.3f ms %5.1f %%\n", name.c_str(), ms, 100 * ms / total);
    std::sort(costs.rbegin(), costs.rend());
    for (std::size_t i = 0; i < std::min<std::size_t>(25, costs.size()); ++i) {
        const platform::draw_record &d = log[costs[i].second];
        std::printf(
            "  #%3zu %-44s %7.4f ms  at (%.0f, %.0f) turn %.1f scale %.3f x %.3f alpha %.2f rgb %d %d %d\n",
            costs[i].second, kind(d).c_str(), costs[i].first, d.x, d.y, d.rotation, d.sx, d.sy, d.alpha, d.r,
            d.g, d.b);
    }
}

void replays_section(const std::vector<replay> &replays, tools::work_dir &dir) {
    heading("2. Whole games: every loop frame of the golden replays");
    std::vector<double> all_cpu, all_wall;
    for (const replay &r : replays) {
        dir.forget_scores();
        std::vector<double> cpu, wall;
        const int frames = run_replay(r, [&](const timing &t) {
            cpu.push_back(t.cpu);
            wall.push_back(t.wall);
        });
        all_cpu.insert(all_cpu.end(), cpu.begin(), cpu.end());
        all_wall.insert(all_wall.end(), wall.begin(), wall.end());
        char what[96];
        std::snprintf(what, sizeof what, "%s (%d frames), wall", r.name.c_str(), frames);
        row(what, tools::summarize(wall));
    }
    row("all replays, wall", tools::summarize(all_wall));
    row("all replays, game thread CPU", tools::summarize(all_cpu));
    tools::goal("worst frame (wall)", tools::summarize(all_wall).worst, 12.0, "ms");
}

void music_section(int repeats) {
    heading("3. Starting a music track (play_music(track_play) on the game thread)");
    bench::boot_headless_game();
    std::vector<double> start_cpu, decode_cpu;
    for (int i = 0; i < repeats; ++i) {
        stop_channel(music_channel);
        start_cpu.push_back(time_call([] { play_music(track_play); }).cpu);
    }
    stop_channel(music_channel);
    const std::string path = platform::host_path("data\\sb_play.ogg");
    std::size_t frames = 0;
    for (int i = 0; i < std::max(3, repeats / 20); ++i)
        decode_cpu.push_back(
            time_call([&] { frames = platform::decode_whole(path, platform::mix_rate).size() / 2; }).cpu);
    row("play_music(track_play), CPU", tools::summarize(start_cpu));
    const double start_median = tools::summarize(start_cpu).median;
    char what[96];
    std::snprintf(what, sizeof what, "whole-track decode of sb_play.ogg (%.1f s), CPU",
                  static_cast<double>(frames) / platform::mix_rate);
    row(what, tools::summarize(decode_cpu));
    std::printf("  ours / whole decode (starting against decoding first, medians): %.4f\n",
                start_median / tools::summarize(decode_cpu).median);
    tools::goal("play_music(track_play) median", tools::summarize(start_cpu).median, 1.0, "ms");
}

void startup_section(int repeats) {
    heading("4. Start-up to the first presented frame (headless: no window is opened)");
    std::vector<double> first_frame;
    for (int i = 0; i < repeats; ++i) {
        platform::headless &h = platform::install_headless();
        platform::force_seed(1);
        double start = 0, first = -1;
        h.on_present = [&](int) {
            if (first < 0) first = wall_ms() - start;
        };
        h.press_key(key_escape);  // the splash ends after its first frame
        start = wall_ms();
        startup();
        first_frame.push_back(first);
    }
    row("startup() to the splash's first frame, wall", tools::summarize(first_frame));

    // Where the time goes: the same steps in the same order, each timed on its own.
    std::map<std::string, std::vector<double>> parts;
    const std::vector<std::string> order = {"register embedded files",
                                            "open display",
                                            "font",
                                            "pictures (3 PNG)",
                                            "sheet cut",
                                            "sounds (7 effects)",
                                            "hiscore",
                                            "splash: logo, intro track"};
    for (int i = 0; i < repeats; ++i) {
        platform::install_headless();
        auto t = [&](const std::string &name, const std::function<void()> &f) {
            parts[name].push_back(time_call(f).wall);
        };
        t("register embedded files", register_embedded_files);
        t("open display", [] { open_display(640, 480, 32, 60, display_fullscreen); });
        set_auto_image_flags(image_masked | image_filtered | image_dynamic);
        t("font", [] { set_image_font(load_image_font("fonts\\booteroo.ttf", 28, 4)); });
        image sheet;
        t("pictures (3 PNG)", [&] {
            load_image("graphx\\sbst_bg1.png");
            load_image("graphx\\sbst_menu.png");
            sheet = load_image("graphx\\sbst_sf1.png");
        });
        image cut = create_image(124, 124, strip_frames);
        t("sheet cut", [&] {
            clear_screen();
            draw_image(sheet, 0, 0, 0);
            for (int f = 0; f < strip_frames; ++f) grab_image(cut, 1 + 125 * (f % 5), 1 + 125 * (f / 5), f);
        });
        t("sounds (7 effects)", [] {
            for (const char *name :
                 {"bubblepop", "rapierselect", "powderkeg", "timebell", "newround", "getbonus", "marooned"})
                load_sound("data\\" + std::string(name) + ".ogg", 0);
        });
        t("hiscore", [] { hiscore_file(0); });
        t("splash: logo, intro track", [] {
            load_image("graphx\\zqlogo.png", image_masked);
            play_music(track_intro);
        });
    }
    for (const std::string &name : order) row(("  " + name).c_str(), tools::summarize(parts[name]));
    tools::goal("start-up median", tools::summarize(first_frame).median, 250.0, "ms");
}

#if defined(_WIN32)
void memory_section(const std::vector<replay> &, const fs::path &) {
    heading("5. Memory: peak resident set of a whole headless replay (a fresh child process each)");
    std::printf("  not measured on Windows: the child processes are made with fork\n");
}
#else
// The decoded size of every asset: pictures as RGBA, the effects as float frames, the font's glyphs.
double asset_floor_mb() {
    bench::boot_headless_game();
    double bytes = 0;
    for (std::int32_t id = 1;; ++id) {
        const platform::image_rec *rec = platform::find_image(id);
        if (!rec) break;
        bytes += static_cast<double>(rec->pixels.size()) * 4;
    }
    for (const char *name :
         {"bubblepop", "rapierselect", "powderkeg", "timebell", "newround", "getbonus", "marooned"})
        bytes += static_cast<double>(
                     platform::decode_whole(platform::host_path("data\\" + std::string(name) + ".ogg"),
                                            platform::mix_rate)
                         .size()) *
                 sizeof(float);
    std::string ascii;
    for (char c = 32; c < 127; ++c) ascii += c;
    for (const auto &g : platform::layout_text(game_font.id, ascii))
        bytes += static_cast<double>(g.picture.width) * g.picture.height * 4;
    return bytes / (1024.0 * 1024.0);
}

void memory_section(const std::vector<replay> &replays, const fs::path &scripts) {
    heading("5. Memory: peak resident set of a whole headless replay (a fresh child process each)");
    double worst = 0;
    for (const replay &r : replays) {
        int out[2];
        if (pipe(out) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            dup2(out[1], 1);
            close(out[0]);
            const std::string script = (scripts / (r.name + ".txt")).string();
            execl("/proc/self/exe", "saltburst-bench", "--memory-child", script.c_str(),
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char buf[64] = {};
        const ssize_t n = read(out[0], buf, sizeof buf - 1);
        close(out[0]);
        int status = 0;
        waitpid(child, &status, 0);
        const long kb = n > 0 ? std::atol(buf) : 0;
        worst = std::max(worst, kb / 1024.0);
        std::printf("  %-46s peak RSS %8.1f MB\n", r.name.c_str(), kb / 1024.0);
    }
    std::printf("  %-46s          %8.1f MB\n", "decoded assets (pictures, effects, glyphs)",
                asset_floor_mb());
    tools::goal("worst peak RSS", worst, 48.0, "MB");
}

// In the child: the replay run whole, then its peak resident set in kilobytes on standard output.
int memory_child(const char *script) {
    replay r;
    if (!read_replay(script, r)) return 2;
    run_replay(r, [](const timing &) {});
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld\n", usage.ru_maxrss);
    std::fflush(stdout);
    return 0;
}
#endif

}  // namespace

int main(int argc, char **argv) {
    int repeats = 300;
    int only = 0;  // 0: every section
    double scale = 1;
    fs::path data = "data", scripts = "tests/replays";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
#if !defined(_WIN32)
        if (arg == "--memory-child" && i + 1 < argc) {
            const fs::path script = fs::absolute(argv[i + 1]);
            int status = 0;
            {
                tools::work_dir dir(script.parent_path().parent_path().parent_path() / "data",
                                    "saltburst-bench");
                fs::current_path(dir.path());
                status = memory_child(script.c_str());
                fs::current_path("/");
            }
            std::_Exit(status);
        }
#endif
        if (arg == "--section" && i + 1 < argc) {
            only = std::atoi(argv[++i]);
        } else if (arg == "--repeats" && i + 1 < argc) {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--scale" && i + 1 < argc) {
            scale = std::clamp(std::atof(argv[++i]), 1.0, platform::max_draw_scale);
        } else {
            std::fprintf(stderr,
                         "usage: saltburst-bench [--repeats N] [--section 1..8] [--scale S]   (run from the "
                         "repository root)\n"
                         "  section 6, the heavy frame's time draw by draw (at drawing scale S), runs only "
                         "when asked for\n");
            return 2;
        }
    }
    if (!fs::is_directory(data) || !fs::is_directory(scripts)) {
        std::fprintf(stderr, "saltburst-bench: run it from the repository root (data/ and tests/replays/)\n");
        return 2;
    }
    const fs::path scripts_abs = fs::absolute(scripts);
    const std::vector<replay> replays = read_replays(scripts_abs);
    const fs::path home = fs::current_path();
    auto dir = std::make_unique<tools::work_dir>(fs::absolute(data), "saltburst-bench");
    fs::current_path(dir->path());

    std::printf(
        "saltburst-bench: %d repetitions; times in milliseconds; wall time is the headline where the\n"
        "rasterizer may use a second thread, game thread CPU time beside it\n",
        repeats);
    // The figures move with what else the machine is doing; say what that was.
    std::string load;
    std::getline(std::ifstream("/proc/loadavg"), load);
    load = load.substr(0, load.rfind(' ', load.rfind(' ') - 1));  // the three averages
    std::printf("machine: %u hardware threads, load averages %s\n", std::thread::hardware_concurrency(),
                load.empty() ? "unknown" : load.c_str());
    if (only == 0 || only == 1) heavy_frame_section(repeats);
    if (only == 6) draw_costs_section(repeats, scale);
    if (only == 0 || only == 7) scaled_frame_section(std::min(repeats, 50));
    if (only == 0 || only == 2) replays_section(replays, *dir);
    if (only == 0 || only == 3) music_section(std::min(repeats, 100));
    if (only == 0 || only == 4) startup_section(std::min(repeats, 20));
    if (only == 0 || only == 5) memory_section(replays, scripts_abs);
    if (only == 0 || only == 8) bench::recordings_section();
    std::fflush(stdout);
    fs::current_path(home);
    dir.reset();
    // The process ends without tearing down the game's state.
    std::_Exit(0);
}
