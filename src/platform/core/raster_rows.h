// Where a draw lands on each screen row: the run of pixels whose centres map inside the picture and the
// fixed-point texel coordinates at its first pixel, worked out plainly (the reference) and quickly.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/core/raster_pixel.h"

namespace platform::raster_detail {

// v in 32.32 fixed point, rounded half away from zero (as llround, without the library call per row).
[[gnu::always_inline]] inline fixed to_fixed(double v) {
    v = std::clamp(v, -1073741824.0, 1073741824.0);  // far outside any picture either way
    const double t = v * fixed_one;                  // exact: a power of two
    const auto r = static_cast<fixed>(t);            // toward zero
    const double rest = t - static_cast<double>(r);  // exact below 2^62
    // Without branches: which way the rest goes is a coin toss from row to row.
    return r + static_cast<fixed>(rest >= 0.5) - static_cast<fixed>(rest <= -0.5);
}

// Where the picture's rectangle [0, width) x [0, height) sits: the screen point its handle lands on,
// and how texel coordinates change per screen pixel.
struct mapping {
    double x = 0, y = 0, handle_x = 0, handle_y = 0;
    double width = 0, height = 0;
    double du_dx = 0, du_dy = 0, dv_dx = 0, dv_dy = 0;
};

// The mapping of a picture drawn with its handle at (x, y), turned and scaled by the paint.
inline mapping make_mapping(double x, double y, double handle_x, double handle_y, double width, double height,
                            const paint &p) {
    mapping m{x, y, handle_x, handle_y, width, height};
    // Inverse of screen = origin + R * S * (texel - handle), R turning clockwise on a y-down screen.
    m.du_dx = p.cos_r / p.sx;
    m.du_dy = p.sin_r / p.sx;
    m.dv_dx = -p.sin_r / p.sy;
    m.dv_dy = p.cos_r / p.sy;
    return m;
}

// A row's run of pixels [first, last) and the texel coordinates at pixel `first`.
struct row_run {
    int first = 0, last = 0;
    fixed u = 0, v = 0;
};

// Narrows [lo, hi) to the pixel positions t whose texel coordinate c0 + dc * t lies in [0, size).
[[gnu::always_inline]] inline void clip_axis(double c0, double dc, double size, double &lo, double &hi) {
    if (dc > 0) {
        lo = std::max(lo, -c0 / dc);
        hi = std::min(hi, (size - c0) / dc);
    } else if (dc < 0) {
        lo = std::max(lo, (size - c0) / dc);
        hi = std::min(hi, -c0 / dc);
    } else if (!(c0 >= 0 && c0 < size)) {
        hi = lo;
    }
}

// The reference: row py's run on a screen `screen_width` pixels wide, or false when the row shows
// nothing. The run's ends are found in floating point with a pixel of slack on each side, then trimmed
// by the exact test in fixed point, stepping from the first pixel as the spans do.
inline bool direct_row_run(const mapping &m, int screen_width, int py, row_run &out) {
    const fixed u_end = to_fixed(m.width), v_end = to_fixed(m.height);
    const fixed du = to_fixed(m.du_dx), dv = to_fixed(m.dv_dx);
    auto inside = [&](fixed u, fixed v) { return u >= 0 && u < u_end && v >= 0 && v < v_end; };
    const double dy = py + 0.5 - m.y, dx0 = 0.5 - m.x;
    const double u0 = m.du_dx * dx0 + m.du_dy * dy + m.handle_x;
    const double v0 = m.dv_dx * dx0 + m.dv_dy * dy + m.handle_y;
    double lo = 0, hi = screen_width;
    clip_axis(u0, m.du_dx, m.width, lo, hi);
    clip_axis(v0, m.dv_dx, m.height, lo, hi);
    if (!(lo < hi)) return false;
    int first = static_cast<int>(std::max(0.0, std::floor(lo) - 1));
    int last = static_cast<int>(std::min<double>(screen_width, std::ceil(hi) + 1));
    fixed u = to_fixed(u0 + m.du_dx * first), v = to_fixed(v0 + m.dv_dx * first);
    while (first < last && !inside(u, v)) ++first, u += du, v += dv;
    if (first == last) return false;
    fixed ul = u + du * (last - 1 - first), vl = v + dv * (last - 1 - first);
    while (last > first && !inside(ul, vl)) --last, ul -= du, vl -= dv;
    out = {first, last, u, v};
    return true;
}

// The same runs as direct_row_run, with what stays the same from row to row worked out once per draw,
// floor and ceil as whole-number steps, and the rounding to fixed point without branches.
class row_walker {
  public:
    row_walker(const mapping &m, int screen_width)
        : m_(m),
          width_(screen_width),
          dx0_(0.5 - m.x),
          u_across_(m.du_dx * dx0_),
          v_across_(m.dv_dx * dx0_),
          u_end_(static_cast<std::uint64_t>(to_fixed(m.width))),
          v_end_(static_cast<std::uint64_t>(to_fixed(m.height))),
          du_(to_fixed(m.du_dx)),
          dv_(to_fixed(m.dv_dx)) {}

    fixed du() const { return du_; }
    fixed dv() const { return dv_; }

    [[gnu::always_inline]] bool operator()(int py, row_run &out) const {
        const double dy = py + 0.5 - m_.y;
        const double u0 = u_across_ + m_.du_dy * dy + m_.handle_x;
        const double v0 = v_across_ + m_.dv_dy * dy + m_.handle_y;
        double lo = 0, hi = width_;
        clip_axis(u0, m_.du_dx, m_.width, lo, hi);
        clip_axis(v0, m_.dv_dx, m_.height, lo, hi);
        if (!(lo < hi)) return false;
        // 0 <= lo < hi <= width here, so truncation is floor and ceil is one step from it.
        int first = std::max(0, static_cast<int>(lo) - 1);
        const int hi_whole = static_cast<int>(hi);
        int last = std::min(width_, hi_whole + static_cast<int>(hi_whole < hi) + 1);
        fixed u = to_fixed(u0 + m_.du_dx * first), v = to_fixed(v0 + m_.dv_dx * first);
        while (first < last && !inside(u, v)) ++first, u += du_, v += dv_;
        if (first == last) return false;
        fixed ul = u + du_ * (last - 1 - first), vl = v + dv_ * (last - 1 - first);
        while (last > first && !inside(ul, vl)) --last, ul -= du_, vl -= dv_;
        out = {first, last, u, v};
        return true;
    }

  private:
    // Both bounds in one unsigned test each: a negative coordinate wraps above the end.
    [[gnu::always_inline]] bool inside(fixed u, fixed v) const {
        return (static_cast<std::uint64_t>(u) < u_end_) & (static_cast<std::uint64_t>(v) < v_end_);
    }

    mapping m_;
    int width_;
    double dx0_, u_across_, v_across_;
    std::uint64_t u_end_, v_end_;
    fixed du_, dv_;
};

}  // namespace platform::raster_detail
