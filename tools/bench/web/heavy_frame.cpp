// saltburst-web-bench: the heavy late "Bladeburst!" frame (tools/bench's scene) run again and again in
// WebAssembly, with the picture's fingerprint, to set beside the native saltburst-bench's one-thread
// figure for the very same frame. Under Node it times each frame by the process's CPU time:
//   node saltburst-web-bench.js [REPEATS]   (from the repository root)
// Built as the bench page (SALTBURST_BENCH_PAGE) it times each frame by the page's clock, then runs the
// scene once per animation frame, shown through the page's WebGL texture as the game is, for the frame
// pace; its lines go to the console, the last one "done".   bench.html?repeats=N&frames=M
#include <emscripten.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "scene.h"

#if SALTBURST_BENCH_PAGE
#include <emscripten/html5.h>

// The page's clock: a browser has no CPU clock for a page.
EM_JS(double, frame_clock_ms, (), { return performance.now(); });
EM_JS(int, page_number, (const char *name, int fallback), {
    const v = new URLSearchParams(location.search).get(UTF8ToString(name));
    return v ? Math.max(1, parseInt(v, 10) || fallback) : fallback;
});
EM_JS(void, page_show, (const void *pixels, int width, int height),
      { Module.sbShow(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height); });
constexpr const char *clock_name = "wall (the page's clock)";
#else
// Node's CPU time for this process, in milliseconds: the machine's other work does not count.
EM_JS(double, frame_clock_ms, (), {
    const u = process.cpuUsage();
    return (u.user + u.system) / 1000;
});
constexpr const char *clock_name = "CPU";
#endif

namespace {

double at(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

std::uint64_t fingerprint() {
    std::uint64_t print = 0xcbf29ce484222325ULL;
    for (const std::uint32_t px : platform::back_buffer().pixels) print = (print ^ px) * 0x100000001b3ULL;
    return print;
}

// The heavy frame back to back, REPEATS times from the same state.
void time_frames(int repeats) {
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        bench::restore_heavy_scene();
        const double t0 = frame_clock_ms();
        bench::run_heavy_frame();
        ms.push_back(frame_clock_ms() - t0);
    }
#if SALTBURST_BENCH_PAGE
    const char *where = "headless chromium";
#else
    const char *where = "Node";
#endif
    std::printf(
        "heavy frame in WebAssembly (%s), %d runs, %s: median %.2f ms, p90 %.2f ms, best %.2f ms; "
        "picture fingerprint %016llx\n",
        where, repeats, clock_name, at(ms, 0.5), at(ms, 0.9), *std::min_element(ms.begin(), ms.end()),
        static_cast<unsigned long long>(fingerprint()));
    std::fflush(stdout);
}

#if SALTBURST_BENCH_PAGE
// The scene once per animation frame: the frame's work, its picture shown, and the gaps between frames.
struct paced_run {
    int frames = 600;
    std::vector<double> times;
    std::vector<double> work;
};
paced_run paced;

EM_BOOL paced_frame(double time, void *) {
    const double t0 = frame_clock_ms();
    bench::restore_heavy_scene();
    bench::run_heavy_frame();
    const platform::frame_buffer &frame = platform::back_buffer();
    page_show(frame.pixels.data(), frame.width, frame.height);
    paced.work.push_back(frame_clock_ms() - t0);
    paced.times.push_back(time);
    if (static_cast<int>(paced.times.size()) <= paced.frames) return EM_TRUE;
    std::vector<double> gaps;
    int dropped = 0;
    for (std::size_t i = 1; i < paced.times.size(); ++i) {
        const double gap = paced.times[i] - paced.times[i - 1];
        gaps.push_back(gap);
        dropped += std::max(0, static_cast<int>(gap / (1000.0 / 60.0) + 0.5) - 1);
    }
    std::printf(
        "heavy frame paced by animation frames: gap p50 %.2f ms, p99 %.2f ms, dropped %d of %d at 60 fps; "
        "the frame's work p50 %.2f ms, p99 %.2f ms\n",
        at(gaps, 0.5), at(gaps, 0.99), dropped, static_cast<int>(gaps.size()) + dropped, at(paced.work, 0.5),
        at(paced.work, 0.99));
    std::printf("done\n");
    std::fflush(stdout);
    return EM_FALSE;
}
#endif

}  // namespace

int main(int argc, char **argv) {
#if SALTBURST_BENCH_PAGE
    (void)argc;
    (void)argv;
    const int repeats = page_number("repeats", 200);
    paced.frames = page_number("frames", 600);
#else
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
#endif
    // An empty working directory of its own: no sounds, and no best scores but the ones the scene sets.
    std::string dir = (std::filesystem::temp_directory_path() / "saltburst-web-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) return 1;
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    std::filesystem::create_directory("data", ec);
    bench::boot_headless_game();
    bench::make_heavy_scene();
    time_frames(repeats);
#if SALTBURST_BENCH_PAGE
    emscripten_request_animation_frame_loop(paced_frame, nullptr);
    return 0;
#else
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
    std::_Exit(0);
#endif
}
