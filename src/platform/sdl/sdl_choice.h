// How the desktop draws: at which drawing scale, and with GL or in software, chosen at start-up from the
// window's size, the environment and, where GL itself runs on the CPU, by measuring what each way costs.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sdl/sdl_present.h"

namespace platform::sdl {

// The drawing scale a window of w x h pixels asks for: the letterbox's pixels per logical pixel (2.25 for
// 1920 x 1080), at least 1.
double letterbox_scale(int w, int h);

// SALTBURST_SCALE, for comparing: a number from 1 to 8, or "max" for the window's own scale; none when it
// is unset. Any other value is named in one line on standard error (when `say`) and left alone.
std::optional<double> forced_scale(double window_scale, bool say = true);

// True when the GL renderer's name is that of a GL that draws on the CPU: Mesa's llvmpipe or softpipe,
// or SwiftShader.
bool software_gl(std::string_view renderer_name);

// The CPU a way of drawing may take for a frame of the sample (a busy moment of play) so that it keeps 60
// frames a second within one core, with room left for the game's own work and its sound.
constexpr double frame_budget_ms = 14;

// What drawing the sample frame costs one way: the whole process's CPU per frame (every thread, a GL's
// own workers too), the median over the frames measured, and the wall time of the quickest frame (what
// the machine can do: on a busy machine other processes stretch the others).
struct frame_cost {
    double cpu_ms = 0;
    double wall_ms = 0;
    bool holds() const { return cpu_ms <= frame_budget_ms; }
};

// Draws the sample frame at `scale` with the active renderer `frames` times (fewer when a quarter of a
// second is gone after three), each followed by `show` (which presents it), after two frames that are
// not counted.
frame_cost measure_sample(double scale, const std::function<void()> &show, int frames);

// The software renderer's way, on one drawing thread: the largest scale up to `wanted` (exactly `wanted`
// when `exact`) at which it draws the sample frame and puts it into a window of the given size (copied or
// stretched, as the surface presenter does) within the frame budget, and its cost there. Leaves the
// software renderer active at that scale, drawing on one thread.
struct scaled_cost {
    double scale = 1;
    frame_cost cost;
};
scaled_cost software_fit(double wanted, bool exact, int window_w, int window_h);

// The one line that says how the game draws on a GL that runs on the CPU, and why.
std::string choice_line(std::string_view gl_name, bool software, const scaled_cost &soft, double gl_scale,
                        const frame_cost &gl);

// What looking at the GL found, and how the game is to draw: no OpenGL 3.3 at all, a GL on a graphics
// card (drawn with at the window's scale), or a GL that draws on the CPU, measured against the software
// rasterizer (`software` true when the rasterizer won, at `software_scale`). `said` is the line to write
// on standard error: the reason there is no GL, or the choice_line.
struct drawing_way {
    enum class gl_kind { none, gpu, cpu };
    gl_kind gl = gl_kind::none;
    bool software = true;
    double software_scale = 1;
    std::string said;
};
// As text and back (exactly, the scale too); nothing from text that is not one.
std::string way_as_text(const drawing_way &way);
std::optional<drawing_way> way_from_text(std::string_view text);

// Runs `work` in a child process and returns what it returned: nothing when no child could be made
// (always so on Windows), or it died, or it gave no answer within `limit` (it is then ended). Looking at
// the GL apart keeps the GL's libraries and its memory out of a game that then draws without it. For a
// process that runs no other thread yet: a child has only the thread that made it, and every lock as it
// stood then.
std::optional<std::string> answer_apart(const std::function<std::string()> &work,
                                        std::chrono::milliseconds limit);

}  // namespace platform::sdl
