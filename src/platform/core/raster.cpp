// The software rasterizer: walks the rows a turned and scaled rectangle covers, samples the picture
// nearest or bilinearly in fixed point, and blends by the draw state's mode.
#include "platform/core/raster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <type_traits>

#include "platform/core/raster_bands.h"
#include "platform/core/raster_pixel.h"
#include "platform/core/raster_rows.h"
#include "platform/core/raster_simd.h"

namespace platform {
namespace {

using namespace raster_detail;

// A picture shrunk so far that one screen pixel spans more texels than this shows at most a dot;
// such draws are dropped so the fixed-point stepping cannot overflow.
constexpr double max_texels_per_pixel = 65536.0;

// What the processor runs: the eight-lane spans where it has AVX2.
int widest_lanes() {
#if defined(SALTBURST_SIMD8)
    static const int widest = simd8::has_avx2() ? 8 : 4;
    return widest;
#else
    return 4;
#endif
}

// How many pixels bilinear spans take at once: 0 for the scalar loop, the reference.
int span_lanes = widest_lanes();

// Fills pixels [lo, hi) of the row, u and v being the sample point at pixel lo. When Covered, pixels
// whose sample the clear map shows can only be clear are passed over before sampling.
template <int Blend, bool Tinted, bool Covered, class Sampler, class Draw>
void fill_span(std::uint32_t *row, int lo, int hi, fixed u, fixed v, fixed du, fixed dv,
               const Sampler &sample, const paint &p, const clear_map &clear, const Draw &draw) {
    if constexpr (Blend == blend_solid && !Tinted && std::is_same_v<Sampler, nearest_sampler>) {
        // Unscaled and unturned, a row of the picture lands texel for texel: a straight copy.
        if (du == fixed{1} << 32 && dv == 0) {
            const std::uint32_t *src = sample.pixels + static_cast<std::ptrdiff_t>(v >> 32) * sample.stride +
                                       static_cast<std::ptrdiff_t>(u >> 32);
            int px = lo;
            const simd4::vec opaque = simd4::splat32(0xFF000000u);
            for (; px + 4 <= hi; px += 4, src += 4)
                simd4::store4(row + px, simd4::or_(simd4::load4(src), opaque));
            for (; px < hi; ++px) row[px] = *src++ | 0xFF000000u;
            return;
        }
    }
    if constexpr (Blend == blend_alpha && std::is_same_v<Sampler, nearest_sampler>) {
        // Unscaled and unturned (text, mostly): the texels of the row load straight into vector lanes.
        if (du == fixed{1} << 32 && dv == 0 && span_lanes > 0 && p.alpha_by_sum) {
            const std::uint32_t *src = sample.pixels + static_cast<std::ptrdiff_t>(v >> 32) * sample.stride +
                                       static_cast<std::ptrdiff_t>(u >> 32);
#if defined(SALTBURST_SIMD8)
            const int done = span_lanes == 8 ? lanes8::fill_straight_lanes<Tinted>(row, lo, hi, src, p)
                                             : lanes4::fill_straight_lanes<Tinted>(row, lo, hi, src, p);
#else
            const int done = lanes4::fill_straight_lanes<Tinted>(row, lo, hi, src, p);
#endif
            u += (done - lo) * du;
            lo = done;
        }
    }
    if constexpr (std::is_same_v<Sampler, simd4_bilinear_sampler> &&
                  (Blend == blend_alpha || Blend == blend_light || Blend == blend_mask)) {
        if (sample.stride < 32768 && sample.height < 32768) {
#if defined(SALTBURST_SIMD8)
            if constexpr (std::is_same_v<Draw, lanes8::span_draw>) {
                lanes8::fill_span_lanes<Blend, Tinted, Covered>(row, lo, hi, u, v, du, dv, sample, p, clear,
                                                                draw);
                return;
            }
#endif
            if constexpr (std::is_same_v<Draw, lanes4::span_draw>) {
                lanes4::fill_span_lanes<Blend, Tinted, Covered>(row, lo, hi, u, v, du, dv, sample, p, clear,
                                                                draw);
                return;
            }
        }
    }
    if constexpr (Covered) {
        if (dv == 0) {
            // Unturned: the span reads one row of the map, and crosses its clear runs a run at a time.
            for (int px = lo;; ++px, u += du) {
                skip_clear_run(clear, v, px, hi, u, du);
                if (px >= hi) return;
                fill_pixel<Blend, Tinted, false>(row[px], u, v, sample, p, clear);
            }
        }
        for (int px = lo;; ++px, u += du, v += dv) {
            skip_clear_reach(clear, px, hi, u, v, du, dv);
            if (px >= hi) return;
            fill_pixel<Blend, Tinted, false>(row[px], u, v, sample, p, clear);
        }
    }
    for (int px = lo; px < hi; ++px, u += du, v += dv)
        fill_pixel<Blend, Tinted, false>(row[px], u, v, sample, p, clear);
}

// Calls span(row, lo, hi, u, v, du, dv) for each screen row with the run of pixels whose centres map
// inside the picture, u and v being the fixed-point texel coordinates at pixel lo.
// Where a mapped picture lands on the screen: the box around its four turned and scaled corners.
struct screen_box {
    double xmin = HUGE_VAL, xmax = -HUGE_VAL, ymin = HUGE_VAL, ymax = -HUGE_VAL;
};
screen_box box_of(const mapping &m, const paint &p) {
    const double cx[4] = {0, m.width, 0, m.width}, cy[4] = {0, 0, m.height, m.height};
    screen_box b;
    for (int k = 0; k < 4; ++k) {
        const double sx = m.x + p.cos_r * p.sx * (cx[k] - m.handle_x) - p.sin_r * p.sy * (cy[k] - m.handle_y);
        const double sy = m.y + p.sin_r * p.sx * (cx[k] - m.handle_x) + p.cos_r * p.sy * (cy[k] - m.handle_y);
        b.xmin = std::min(b.xmin, sx), b.xmax = std::max(b.xmax, sx);
        b.ymin = std::min(b.ymin, sy), b.ymax = std::max(b.ymax, sy);
    }
    return b;
}

// The rows of the frame a mapped picture may touch: its box, a row wider each way.
row_range rows_of(const frame_buffer &fb, const mapping &m, const paint &p) {
    const screen_box b = box_of(m, p);
    if (!std::isfinite(b.ymin) || !std::isfinite(b.ymax) || !std::isfinite(m.x) || !std::isfinite(m.y))
        return {};
    const int row_lo = static_cast<int>(std::max(0.0, std::floor(b.ymin) - 1));
    const int row_hi = static_cast<int>(std::min<double>(fb.height, std::ceil(b.ymax) + 1));
    return {row_lo, std::max(row_lo, row_hi)};
}

// The rows this thread draws, while a row_window lives; none set: every row.
thread_local row_range window{0, -1};

template <class Span>
void walk_rows(frame_buffer &fb, const mapping &m, const paint &p, Span &&span) {
    const auto [row_lo, row_hi] = rows_of(fb, m, p);

    // Each row is worked out from its own y alone, so any split of the rows gives the same pixels.
    const row_walker walker(m, fb.width);
    auto rows = [&](int first_row, int end_row) {
        const fixed du = walker.du(), dv = walker.dv();
        // The runs of a batch of rows first, then their spans: the rows' setups are independent, so
        // the processor overlaps them, where a span between each would wait on every one.
        constexpr int batch = 16;
        row_run runs[batch];
        int at_row[batch];
        for (int py = first_row; py < end_row;) {
            int n = 0;
            for (const int end = std::min(end_row, py + batch); py < end; ++py) {
                at_row[n] = py;
                n += walker(py, runs[n]);
            }
            for (int k = 0; k < n; ++k)
                span(fb.pixels.data() + static_cast<std::ptrdiff_t>(at_row[k]) * fb.width, runs[k].first,
                     runs[k].last, runs[k].u, runs[k].v, du, dv);
        }
    };
    if (window.end >= 0) {
        // Drawn a band at a time: only the band's rows, and on this thread.
        const int lo = std::max(row_lo, window.first), hi = std::min(row_hi, window.end);
        if (lo < hi) rows(lo, hi);
        return;
    }
    if (row_hi <= row_lo) return;
    // About how many pixels the draw covers: its box on the screen, cut to the screen's width.
    const screen_box b = box_of(m, p);
    const double width = std::clamp(std::min<double>(b.xmax, fb.width) - std::max(b.xmin, 0.0), 0.0,
                                    static_cast<double>(fb.width));
    const auto pixels = static_cast<std::int64_t>(width * (row_hi - row_lo));
    draw_rows(
        row_lo, row_hi, pixels,
        [](void *context, int first_row, int end_row) {
            (*static_cast<decltype(rows) *>(context))(first_row, end_row);
        },
        &rows);
}

// The coverage a draw passes over clear samples by: where the sample is clear, every mode but solid
// leaves the pixel alone, so only those can skip.
const coverage *skipping(const coverage *cover, const paint &p) {
    return p.blend == blend_solid ? nullptr : cover;
}
// Whether a draw that skips reads the reach map: only turned spans do.
bool reads_reach(const mapping &m) { return to_fixed(m.dv_dx) != 0; }

// Cuts a draw's spans to the pixels whose sample positions may fall inside its picture's octagon, with a
// pixel to spare at each end. A position (floor x, floor y) that may show puts the sample point (x, y)
// within the octagon's bounds on x, y, x + y and x - y; along a span each of those moves by a fixed
// step per pixel, so each bound is a pixel where the span enters and one where it leaves. Every pixel
// cut away has a clear sample and would have been passed over: only the work changes.
class octagon_cut {
  public:
    octagon_cut(const coverage::octagon &o, fixed off, fixed du, fixed dv) : empty_(o.empty()), off_(off) {
        const double dx = static_cast<double>(du) / fixed_one, dy = static_cast<double>(dv) / fixed_one;
        const double step[4] = {dx, dy, dx + dy, dx - dy};
        const double low[4] = {static_cast<double>(o.i_first), static_cast<double>(o.j_first),
                               static_cast<double>(o.sum_first), o.diff_first - 1.0};
        const double high[4] = {o.i_last + 1.0, o.j_last + 1.0, o.sum_last + 2.0, o.diff_last + 1.0};
        for (int k = 0; k < 4; ++k) {
            still_[k] = step[k] == 0;
            per_[k] = still_[k] ? 0 : 1 / step[k];
            low_[k] = low[k], high_[k] = high[k];
        }
    }

    // Narrows the span [lo, hi) whose sample point at lo is (u, v), stepping (u, v) along to the new lo;
    // false when no pixel of it is left.
    [[gnu::always_inline]] bool operator()(int &lo, int &hi, fixed &u, fixed &v, fixed du, fixed dv) const {
        if (empty_) return false;
        // Any rounding here is far below the pixel spared at each end.
        const double x = static_cast<double>(u + off_) / fixed_one,
                     y = static_cast<double>(v + off_) / fixed_one;
        const double at[4] = {x, y, x + y, x - y};
        double t_lo = 0, t_hi = hi - lo;
        for (int k = 0; k < 4; ++k) {
            if (still_[k]) {
                if (!(at[k] >= low_[k] && at[k] <= high_[k])) return false;
                continue;
            }
            // The pixels where the span meets the two bounds: it enters at the nearer.
            const double a = (low_[k] - at[k]) * per_[k], b = (high_[k] - at[k]) * per_[k];
            t_lo = std::max(t_lo, std::min(a, b));
            t_hi = std::min(t_hi, std::max(a, b));
        }
        if (!(t_lo <= t_hi)) return false;
        // 0 <= t_lo <= t_hi <= hi - lo here, so truncation is floor.
        const int first = lo + std::max(0, static_cast<int>(t_lo) - 1);
        hi = std::min(hi, lo + static_cast<int>(t_hi) + 2);
        u += du * (first - lo), v += dv * (first - lo);
        lo = first;
        return lo < hi;
    }

  private:
    bool empty_;
    fixed off_;
    bool still_[4];
    double per_[4], low_[4], high_[4];
};

template <class Sampler>
void fill(frame_buffer &fb, const mapping &m, const paint &p, const Sampler &sample,
          const coverage *cover = nullptr) {
    const bool tinted = p.tint_r[255] != 255 || p.tint_g[255] != 255 || p.tint_b[255] != 255;
    // A bilinear sample point's position is that of the texel up and left of it, plus one.
    const coverage *skip = skipping(cover, p);
    constexpr bool bilinear =
        std::is_same_v<Sampler, bilinear_sampler> || std::is_same_v<Sampler, simd4_bilinear_sampler>;
    clear_map clear;
    std::optional<octagon_cut> cut;
    if (skip) {
        clear.seen = skip->seen.data();
        if (reads_reach(m)) clear.reach = skip->reach();
        clear.stride = skip->stride;
        clear.off = bilinear ? fixed_half : 0;
        // Whole pixels per position of reach, rounded down (and a little under, for the rounding of the
        // division): the most a turned span may pass for each step of a clear position's reach.
        const double most =
            static_cast<double>(std::max(std::abs(to_fixed(m.du_dx)), std::abs(to_fixed(m.dv_dx))));
        if (most > 0)
            clear.pixels_per_position =
                static_cast<std::uint64_t>(std::min(0x1p64 / most * (1 - 0x1p-30), 0x1p54));
        // Turned spans cross clear stretches by the reach map, a step that waits on the last; unturned
        // ones read a row of `seen` eight positions at a time, which costs less than the cut would.
        if (reads_reach(m)) cut.emplace(skip->hull, clear.off, to_fixed(m.du_dx), to_fixed(m.dv_dx));
    }
    auto by_blend = [&](const auto &draw) {
        auto run = [&]<int Blend>() {
            walk_rows(
                fb, m, p, [&](std::uint32_t *row, int lo, int hi, fixed u, fixed v, fixed du, fixed dv) {
                    if (skip) {
                        if (cut && !(*cut)(lo, hi, u, v, du, dv)) return;
                        if (tinted)
                            fill_span<Blend, true, true>(row, lo, hi, u, v, du, dv, sample, p, clear, draw);
                        else
                            fill_span<Blend, false, true>(row, lo, hi, u, v, du, dv, sample, p, clear, draw);
                    } else if (tinted) {
                        fill_span<Blend, true, false>(row, lo, hi, u, v, du, dv, sample, p, clear, draw);
                    } else {
                        fill_span<Blend, false, false>(row, lo, hi, u, v, du, dv, sample, p, clear, draw);
                    }
                });
        };
        switch (p.blend) {
            case blend_solid:
                run.template operator()<blend_solid>();
                break;
            case blend_alpha:
                run.template operator()<blend_alpha>();
                break;
            case blend_light:
                run.template operator()<blend_light>();
                break;
            case blend_shade:
                run.template operator()<blend_shade>();
                break;
            default:
                run.template operator()<blend_mask>();
                break;
        }
    };
    // The vector spans' shared setup, for their sampler only, at the width asked for.
    if constexpr (std::is_same_v<Sampler, simd4_bilinear_sampler>) {
        const fixed du = to_fixed(m.du_dx), dv = to_fixed(m.dv_dx);
#if defined(SALTBURST_SIMD8)
        if (span_lanes == 8) {
            const lanes8::span_draw draw(sample, p, du, dv);
            by_blend(draw);
            return;
        }
#endif
        const lanes4::span_draw draw(sample, p, du, dv);
        by_blend(draw);
    } else {
        struct no_draw {};
        by_blend(no_draw{});
    }
}

constexpr std::array<std::uint8_t, 256> identity_table = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<std::uint8_t>(c);
    return t;
}();

// table[c] = div255(c * k) for every channel value c, for k up to 255: in 16-bit steps (c * k + 128
// plus its high byte stays below 2^16), so the compiler fills it eight entries at a time.
void scale_table(std::array<std::uint8_t, 256> &table, std::uint32_t k) {
    if (k == 255) {  // untinted, the usual case: each value itself
        table = identity_table;
        return;
    }
    const auto k16 = static_cast<std::uint16_t>(k);
    for (unsigned c = 0; c < 256; ++c) {
        const auto x = static_cast<std::uint16_t>(static_cast<std::uint16_t>(c) * k16 + 128);
        table[c] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(x + (x >> 8)) >> 8);
    }
}

// table[c] = c * alpha rounded half up, for alpha in [0, 1] that a float holds exactly. In whole
// numbers: alpha is m / 2^shift with m below 2^24, so c * m fits 32 bits and the sum is exact; the
// compiler fills the table a few entries at a time, where the same sums in floating point go one by
// one.
void alpha_table(std::array<std::uint8_t, 256> &table, double alpha) {
    if (alpha < 0x1p-9) {  // 255 * alpha < 0.5: every entry rounds to 0
        table.fill(0);
        return;
    }
    if (alpha == 1) {
        table = identity_table;
        return;
    }
    int exponent = 0;
    const double mantissa =
        std::frexp(alpha, &exponent);  // alpha = mantissa * 2^exponent, -8 <= exponent <= 1
    const auto m = static_cast<std::uint32_t>(std::ldexp(mantissa, 24));
    const int shift = 24 - exponent;  // 23 .. 32
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    for (std::uint32_t c = 0; c < 256; ++c)
        table[c] = static_cast<std::uint8_t>((std::uint64_t{c} * m + half) >> shift);
}

}  // namespace

void set_raster_lanes(int lanes) { span_lanes = lanes <= 0 ? 0 : lanes < 8 ? 4 : widest_lanes(); }
int raster_lanes() { return span_lanes; }
int widest_raster_lanes() { return widest_lanes(); }

paint make_paint(const draw_state &state) {
    paint p;
    p.blend = state.blend;
    const auto tint = [](int c) { return static_cast<std::uint32_t>(std::clamp(c, 0, 255)); };
    const std::uint32_t r = tint(state.r), g = tint(state.g), b = tint(state.b);
    const double alpha = state.alpha >= 0 ? std::min(1.0, static_cast<double>(state.alpha)) : 0.0;
    scale_table(p.tint_r, r);
    scale_table(p.tint_g, g);
    scale_table(p.tint_b, b);
    // Only the tables the blend mode reads are worked out.
    if (p.blend == blend_alpha || p.blend == blend_light || p.blend == blend_shade) {
        alpha_table(p.alpha, alpha);
        // A factor k near alpha * 2^15 and a bias that give the whole table: each entry bounds the
        // bias to an interval, and any bias in all of them will do.
        const auto nearest = static_cast<int>(std::min(32767.0, std::floor(alpha * 32768 + 0.5)));
        for (const int k : {nearest, nearest - 1, nearest + 1}) {
            if (k < 0 || k > 32767) continue;
            int lo = 0, hi = 32767;
            for (int c = 0; c < 256; ++c) {
                const int at = p.alpha[c] * 32768 - c * k;
                lo = std::max(lo, at);
                hi = std::min(hi, at + 32767);
            }
            if (lo <= hi) {
                p.alpha_by_sum = true, p.alpha_k = k, p.alpha_bias = lo;
                break;
            }
        }
    }
    if (p.blend != blend_solid && p.blend != blend_alpha && p.blend != blend_light && p.blend != blend_shade)
        for (std::uint32_t c = 256; c-- > 0;) {
            p.mask_on[c] = c * alpha >= 127.5;
            if (p.mask_on[c]) p.mask_from = static_cast<int>(c);  // on from here up: c * alpha grows with c
        }
    p.sx = state.sx;
    p.sy = state.sy;
    const double turn = std::fmod(static_cast<double>(state.rotation), 360.0);
    p.transformed = turn != 0 || state.sx != 1 || state.sy != 1;
    p.cos_r = cos_deg(turn);
    p.sin_r = sin_deg(turn);
    p.drawable = std::isfinite(turn) && std::isfinite(p.sx) && std::isfinite(p.sy) &&
                 std::fabs(p.sx) * max_texels_per_pixel >= 1 && std::fabs(p.sy) * max_texels_per_pixel >= 1;
    return p;
}

coverage make_coverage(const texture_view &pic) {
    coverage c;
    if (!pic.pixels || pic.width <= 0 || pic.height <= 0) return c;
    const int w = pic.width, h = pic.height;
    c.stride = w + 1;
    c.seen.assign(static_cast<std::size_t>(c.stride) * (h + 1), 0);
    // Texel (i, j) is seen nearest from position (i, j) and bilinearly from the four positions whose
    // 2x2 texels hold it: (i .. i + 1, j .. j + 1).
    for (int j = 0; j < h; ++j) {
        const std::uint32_t *texels = pic.pixels + static_cast<std::ptrdiff_t>(j) * pic.stride;
        std::uint8_t *here = c.seen.data() + static_cast<std::size_t>(j) * c.stride;
        std::uint8_t *below = here + c.stride;
        for (int i = 0; i < w; ++i) {
            const std::uint8_t on = (texels[i] >> 24) != 0;
            here[i] |= on, here[i + 1] |= on, below[i] |= on, below[i + 1] |= on;
        }
    }
    // Every position may show (a picture with no clear texel, like a grab of the whole screen): nothing
    // to pass over, so nothing kept.
    if (std::all_of(c.seen.begin(), c.seen.end(), [](std::uint8_t on) { return on != 0; })) return {};
    // Along a row, i + j and i - j grow with i: its first and last positions that may show bound them.
    coverage::octagon &o = c.hull;
    o = {INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN, INT_MAX, INT_MIN};
    for (int j = 0; j <= h; ++j) {
        const std::uint8_t *row = c.seen.data() + static_cast<std::size_t>(j) * c.stride;
        const std::uint8_t *end = row + c.stride;
        const std::uint8_t *first = std::find(row, end, std::uint8_t{1});
        if (first == end) continue;
        const std::uint8_t *last = end - 1;
        while (!*last) --last;  // stops at `first` at the latest
        const auto i_first = static_cast<int>(first - row), i_last = static_cast<int>(last - row);
        o.i_first = std::min(o.i_first, i_first), o.i_last = std::max(o.i_last, i_last);
        o.j_first = std::min(o.j_first, j), o.j_last = std::max(o.j_last, j);
        o.sum_first = std::min(o.sum_first, i_first + j), o.sum_last = std::max(o.sum_last, i_last + j);
        o.diff_first = std::min(o.diff_first, i_first - j), o.diff_last = std::max(o.diff_last, i_last - j);
    }
    if (o.i_last < o.i_first) o = {};  // nothing may show
    return c;
}

namespace {

// n + 1, held at 255.
[[gnu::always_inline]] inline std::uint8_t one_on(std::uint8_t n) {
    return static_cast<std::uint8_t>(std::min<std::uint8_t>(n, 254) + 1);
}

// Takes row `r` down to one more than the least of the three positions above, beside or below each of
// its own in `near` (the row before it in the pass), then to one more than its neighbour behind it
// along the pass's direction. Plain loops the compiler turns into vector code, but for the last one.
void reach_row(std::uint8_t *r, const std::uint8_t *near, std::size_t cols, bool forward) {
    if (near) {
        r[0] = std::min(r[0], one_on(std::min(near[0], near[1])));
        for (std::size_t i = 1; i + 1 < cols; ++i)
            r[i] = std::min(r[i], one_on(std::min(std::min(near[i - 1], near[i]), near[i + 1])));
        r[cols - 1] = std::min(r[cols - 1], one_on(std::min(near[cols - 2], near[cols - 1])));
    }
    if (forward)
        for (std::size_t i = 1; i < cols; ++i) r[i] = std::min(r[i], one_on(r[i - 1]));
    else
        for (std::size_t i = cols - 1; i-- > 0;) r[i] = std::min(r[i], one_on(r[i + 1]));
}

}  // namespace

const std::uint8_t *coverage::reach() const {
    if (!reach_.empty() || seen.empty() || stride < 2) return reach_.data();
    // The chessboard distance to the nearest position that may show, in two passes: from the top left
    // taking the neighbours already visited, then from the bottom right taking the others.
    const auto cols = static_cast<std::size_t>(stride), rows = seen.size() / cols;
    reach_.resize(seen.size());
    std::uint8_t *r = reach_.data();
    for (std::size_t at = 0; at < seen.size(); ++at) r[at] = seen[at] ? 0 : 255;
    for (std::size_t j = 0; j < rows; ++j)
        reach_row(r + j * cols, j > 0 ? r + (j - 1) * cols : nullptr, cols, true);
    for (std::size_t j = rows; j-- > 0;)
        reach_row(r + j * cols, j + 1 < rows ? r + (j + 1) * cols : nullptr, cols, false);
    return reach_.data();
}

namespace {

// The picture's coverage if the draw can use it: it counts whatever lies around the picture as clear,
// and must be the picture's own size.
const coverage *usable_cover(const texture_view &pic, std::uint32_t outside) {
    const coverage *cover = pic.cover;
    if (cover && ((outside >> 24) != 0 || cover->stride != pic.width + 1 ||
                  cover->seen.size() != static_cast<std::size_t>(cover->stride) * (pic.height + 1)))
        return nullptr;
    return cover;
}

}  // namespace

row_range ready_picture(const frame_buffer &fb, const texture_view &pic, std::uint32_t outside, double x,
                        double y, double handle_x, double handle_y, const paint &p) {
    if (!p.drawable || !pic.pixels || pic.width <= 0 || pic.height <= 0) return {};
    const mapping m = make_mapping(x, y, handle_x, handle_y, pic.width, pic.height, p);
    if (const coverage *skip = skipping(usable_cover(pic, outside), p); skip && reads_reach(m)) skip->reach();
    return rows_of(fb, m, p);
}

row_range ready_rect(const frame_buffer &fb, double x, double y, double width, double height,
                     const paint &p) {
    if (!p.drawable || !(width > 0) || !(height > 0)) return {};
    return rows_of(fb, make_mapping(x, y, 0, 0, width, height, p), p);
}

row_window::row_window(int first, int end) : was_(window) { window = {first, std::max(first, end)}; }
row_window::~row_window() { window = was_; }

void raster_picture(frame_buffer &fb, const texture_view &pic, bool filtered, std::uint32_t outside, double x,
                    double y, double handle_x, double handle_y, const paint &p) {
    if (!p.drawable || !pic.pixels || pic.width <= 0 || pic.height <= 0) return;
    const mapping m = make_mapping(x, y, handle_x, handle_y, pic.width, pic.height, p);
    const coverage *cover = usable_cover(pic, outside);
    if (filtered && p.transformed) {
        if (span_lanes > 0)
            fill(fb, m, p, simd4_bilinear_sampler{pic.pixels, pic.stride, pic.width, pic.height, outside},
                 cover);
        else
            fill(fb, m, p, bilinear_sampler{pic.pixels, pic.stride, pic.width, pic.height, outside}, cover);
    } else
        fill(fb, m, p, nearest_sampler{pic.pixels, pic.stride}, cover);
}

void raster_rect(frame_buffer &fb, double x, double y, double width, double height, const paint &p) {
    if (!p.drawable || !(width > 0) || !(height > 0)) return;
    fill(fb, make_mapping(x, y, 0, 0, width, height, p), p, flat_sampler{});
}

}  // namespace platform
