// Choosing the drawing scale and the way of drawing: the letterbox's scale, SALTBURST_SCALE, the sample
// frame drawn and shown each way with the whole process's CPU and the wall time taken, and the child
// process that does the measuring apart from the game.
#include "platform/sdl/sdl_choice.h"

#include <time.h>
#if !defined(_WIN32)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/picture_scale.h"
#include "platform/core/raster_bands.h"
#include "platform/core/renderer.h"
#include "platform/core/sample_frame.h"
#include "platform/sdl/sdl_input.h"

namespace platform::sdl {
namespace {

double process_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

double wall_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct surface_free {
    void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
};

}  // namespace

double letterbox_scale(int w, int h) {
    return std::max(1.0,
                    std::min(static_cast<double>(w) / screen_width, static_cast<double>(h) / screen_height));
}

std::optional<double> forced_scale(double window_scale, bool say) {
    const char *value = std::getenv("SALTBURST_SCALE");
    if (value == nullptr || *value == 0) return std::nullopt;
    const std::string_view text(value);
    if (text == "max") return window_scale;
    char *end = nullptr;
    const double scale = std::strtod(value, &end);
    if (end != value + text.size() || !(scale >= 1 && scale <= max_draw_scale)) {
        if (say)
            std::fprintf(stderr,
                         "saltburst: SALTBURST_SCALE=%s is not a scale from 1 to %g or max; left alone\n",
                         value, max_draw_scale);
        return std::nullopt;
    }
    return scale;
}

bool software_gl(std::string_view name) {
    for (const std::string_view cpu : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (name.find(cpu) != std::string_view::npos) return true;
    return false;
}

frame_cost measure_sample(double scale, const std::function<void()> &show, int frames) {
    const sample_frame scene(scale);
    std::vector<double> cpu, wall;
    double spent = 0;
    // A way far too slow says so in a few frames: the measuring stops after a quarter of a second.
    for (int k = 0; k < frames + 2 && (cpu.size() < 3 || spent < 250); ++k) {
        const double c0 = process_cpu_ms(), w0 = wall_ms();
        scene.draw(k);
        show();
        if (k < 2) continue;  // the first frames make the renderer's copies and warm the caches
        cpu.push_back(process_cpu_ms() - c0);
        wall.push_back(wall_ms() - w0);
        spent += wall.back();
    }
    return {median(cpu), *std::min_element(wall.begin(), wall.end())};
}

scaled_cost software_fit(double wanted, bool exact, int window_w, int window_h) {
    use_renderer(nullptr);
    // One drawing thread: a second shortens the frame but costs the process more CPU (its hand-overs and
    // its waiting), and the frame is to fit one core's share of the frame time anyway.
    set_raster_threads(1);
    const letterbox box = fit_picture(window_w, window_h);
    // The window's surface as the surface presenter fills it: the frame copied in, or stretched.
    const std::unique_ptr<SDL_Surface, surface_free> screen(
        SDL_CreateRGBSurfaceWithFormat(0, window_w, window_h, 32, SDL_PIXELFORMAT_RGB888));
    auto show = [&] {
        const frame_buffer &frame = back_buffer();
        const std::unique_ptr<SDL_Surface, surface_free> picture(
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t *>(frame.pixels.data()), frame.width,
                                               frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_RGB888));
        if (!screen || !picture) return;
        SDL_Rect target{box.x, box.y, box.w, box.h};
        if (box.w == frame.width && box.h == frame.height)
            SDL_BlitSurface(picture.get(), nullptr, screen.get(), &target);
        else
            SDL_SoftStretchLinear(picture.get(), nullptr, screen.get(), &target);
    };
    scaled_cost fit{wanted, measure_sample(wanted, show, 8)};
    // Too slow: the scale that the time per pixel says would fit (less a little), in eighths, then less
    // again while it still does not.
    for (int tries = 0; !exact && !fit.cost.holds() && fit.scale > 1 && tries < 3; ++tries) {
        const double guess = fit.scale * std::sqrt(frame_budget_ms / fit.cost.cpu_ms) * 0.95;
        const double scale = std::max(1.0, std::min(fit.scale - 0.125, std::floor(guess * 8) / 8));
        fit = {scale, measure_sample(scale, show, 8)};
    }
    set_draw_scale(fit.scale);
    return fit;
}

std::string choice_line(std::string_view gl_name, bool software, const scaled_cost &soft, double gl_scale,
                        const frame_cost &gl) {
    const double scale = software ? soft.scale : gl_scale, other_scale = software ? gl_scale : soft.scale;
    const frame_cost &chosen = software ? soft.cost : gl, &other = software ? gl : soft.cost;
    char text[512];
    std::snprintf(text, sizeof text,
                  "saltburst: GL here is %.*s, which draws on the CPU: drawing %s at %g (%d x %d pixels)%s, "
                  "%.1f ms of CPU a frame, against %.1f ms %s at %g\n",
                  static_cast<int>(gl_name.size()), gl_name.data(), software ? "in software" : "with GL",
                  scale, texels_for(screen_width, scale), texels_for(screen_height, scale),
                  software ? " shown without GL" : "", chosen.cpu_ms, other.cpu_ms,
                  software ? "with GL" : "in software", other_scale);
    return text;
}

std::string way_as_text(const drawing_way &way) {
    char head[96];
    std::snprintf(head, sizeof head, "way %d %d %a\n", static_cast<int>(way.gl), way.software ? 1 : 0,
                  way.software_scale);
    return head + way.said;
}

std::optional<drawing_way> way_from_text(std::string_view text) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string head(text.substr(0, end));
    int gl = -1, software = -1, used = 0;
    double scale = 0;
    if (std::sscanf(head.c_str(), "way %d %d %la%n", &gl, &software, &scale, &used) != 3 ||
        used != static_cast<int>(head.size()) || gl < 0 || gl > 2 || software < 0 || software > 1 ||
        !(scale >= 1 && scale <= max_draw_scale))
        return std::nullopt;
    drawing_way way;
    way.gl = static_cast<drawing_way::gl_kind>(gl);
    way.software = software == 1;
    way.software_scale = scale;
    way.said = text.substr(end + 1);
    return way;
}

#if defined(_WIN32)
std::optional<std::string> answer_apart(const std::function<std::string()> &, std::chrono::milliseconds) {
    return std::nullopt;
}
#else
std::optional<std::string> answer_apart(const std::function<std::string()> &work,
                                        std::chrono::milliseconds limit) {
    int ends[2];
    if (::pipe(ends) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // Ended as any process is: a Ctrl+C or a log-out ends the measuring with the game.
        for (const int s : {SIGINT, SIGTERM, SIGHUP}) ::signal(s, SIG_DFL);
        std::string answer;
        try {
            answer = work();
        } catch (...) {
            ::_exit(1);  // never back into the game's own frames
        }
        for (std::size_t at = 0; at < answer.size();) {
            const ssize_t n = ::write(ends[1], answer.data() + at, answer.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        // Nothing of the game's is wound down or flushed twice: the child only ends.
        ::_exit(0);
    }
    ::close(ends[1]);
    if (child < 0) {
        ::close(ends[0]);
        return std::nullopt;
    }
    std::string answer;
    bool whole = false;
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{ends[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[512];
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            whole = n == 0;
            break;
        }
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    if (!whole) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return answer;
}
#endif

}  // namespace platform::sdl
