// saltburst-web-bench: the heavy late "Bladeburst!" frame (tools/bench's scene) run again and again in
// WebAssembly under Node, with the picture's fingerprint, to set beside the native saltburst-bench's
// one-thread figure for the very same frame.   node saltburst-web-bench.js [REPEATS] (from the repo root)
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

// Node's CPU time for this process, in milliseconds: the machine's other work does not count.
EM_JS(double, cpu_ms, (), {
    const u = process.cpuUsage();
    return (u.user + u.system) / 1000;
});

int main(int argc, char **argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // An empty working directory of its own: no sounds, and no best scores but the ones the scene sets.
    std::string dir = (std::filesystem::temp_directory_path() / "saltburst-web-bench-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) return 1;
    std::error_code ec;
    std::filesystem::current_path(dir, ec);
    std::filesystem::create_directory("data", ec);
    bench::boot_headless_game();
    bench::make_heavy_scene();
    std::vector<double> ms;
    for (int i = 0; i < repeats; ++i) {
        bench::restore_heavy_scene();
        const double t0 = cpu_ms();
        bench::run_heavy_frame();
        ms.push_back(cpu_ms() - t0);
    }
    std::uint64_t print = 0xcbf29ce484222325ULL;
    for (const std::uint32_t px : platform::back_buffer().pixels) print = (print ^ px) * 0x100000001b3ULL;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double p) {
        return ms[static_cast<std::size_t>(p * static_cast<double>(ms.size() - 1))];
    };
    std::printf(
        "heavy frame in WebAssembly (Node), %d runs, CPU: median %.2f ms, p90 %.2f ms, best %.2f ms; "
        "picture fingerprint %016llx\n",
        repeats, at(0.5), at(0.9), ms.front(), static_cast<unsigned long long>(print));
    std::fflush(stdout);
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir, ec);
    std::_Exit(0);
}
