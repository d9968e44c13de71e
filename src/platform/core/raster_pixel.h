// The software rasterizer's scalar reference: fixed-point texel coordinates, the nearest and bilinear
// samplers and the per-pixel blend of every mode. The four-lane spans must give exactly these pixels.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/core/raster.h"

namespace platform::raster_detail {

using fixed = std::int64_t;  // 32.32 texel coordinates
constexpr double fixed_one = 4294967296.0;
constexpr fixed fixed_half = fixed{1} << 31;

// The helpers below are marked always_inline: the inner loops need them inlined, and the compiler's
// size heuristics otherwise decline.

// x / 255 rounded, for x in 0 .. 255 * 255.
[[gnu::always_inline]] inline std::uint32_t div255(std::uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

[[gnu::always_inline]] inline std::uint32_t channel(std::uint32_t c, int shift) {
    return (c >> shift) & 0xFFu;
}

// Straight interpolation of all four channels at once, two to a 32-bit lane pair; f is 0..256.
[[gnu::always_inline]] inline std::uint32_t lerp_texel(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
    const std::uint32_t rb = ((((a & 0xFF00FFu) * (256 - f)) + ((b & 0xFF00FFu) * f)) >> 8) & 0xFF00FFu;
    const std::uint32_t ag =
        ((((a >> 8) & 0xFF00FFu) * (256 - f)) + (((b >> 8) & 0xFF00FFu) * f)) & 0xFF00FF00u;
    return rb | ag;
}

// The texel whose cell the mapped point falls in.
struct nearest_sampler {
    const std::uint32_t *pixels;
    int stride;
    [[gnu::always_inline]] std::uint32_t operator()(fixed u, fixed v) const {
        return pixels[static_cast<std::ptrdiff_t>(v >> 32) * stride + static_cast<std::ptrdiff_t>(u >> 32)];
    }
};

// The 2x2 texels mixed by the fractions fx and fy (0..255): across each row, then down.
struct scalar_mix {
    [[gnu::always_inline]] std::uint32_t operator()(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01,
                                                    std::uint32_t t11, std::uint32_t fx,
                                                    std::uint32_t fy) const {
        return lerp_texel(lerp_texel(t00, t10, fx), lerp_texel(t01, t11, fx), fy);
    }
};

// The four texels around the mapped point, weighted by its distance from their centres; Mix does the
// weighting (the scalar reference here, four channels at once in the vector spans).
template <class Mix>
struct bilinear_sampler_of {
    const std::uint32_t *pixels;
    int stride, width, height;
    std::uint32_t outside;

    std::uint32_t fetch(int i, int j) const {
        if (i < 0 || j < 0 || i >= width || j >= height) return outside;
        return pixels[static_cast<std::ptrdiff_t>(j) * stride + i];
    }
    [[gnu::always_inline]] std::uint32_t operator()(fixed u, fixed v) const {
        const fixed us = u - fixed_half, vs = v - fixed_half;
        const int i = static_cast<int>(us >> 32), j = static_cast<int>(vs >> 32);
        const auto fx = static_cast<std::uint32_t>((us >> 24) & 0xFF);
        const auto fy = static_cast<std::uint32_t>((vs >> 24) & 0xFF);
        std::uint32_t t00, t10, t01, t11;
        if (static_cast<unsigned>(i) < static_cast<unsigned>(width - 1) &&
            static_cast<unsigned>(j) < static_cast<unsigned>(height - 1)) {
            const std::uint32_t *p = pixels + static_cast<std::ptrdiff_t>(j) * stride + i;
            t00 = p[0], t10 = p[1], t01 = p[stride], t11 = p[stride + 1];
        } else {
            t00 = fetch(i, j), t10 = fetch(i + 1, j), t01 = fetch(i, j + 1), t11 = fetch(i + 1, j + 1);
        }
        if (t00 == t10 && t01 == t11 && t00 == t01) return t00;
        return Mix{}(t00, t10, t01, t11, fx, fy);
    }
};
using bilinear_sampler = bilinear_sampler_of<scalar_mix>;

// A rectangle: every covered point is white and opaque before the tint.
struct flat_sampler {
    [[gnu::always_inline]] std::uint32_t operator()(fixed, fixed) const { return 0xFFFFFFFFu; }
};

// Where a draw's samples can only be clear, as its spans read it: a coverage's maps, and what takes a
// sample point to its position.
struct clear_map {
    const std::uint8_t *seen = nullptr;
    const std::uint8_t *reach = nullptr;
    std::ptrdiff_t stride = 0;
    fixed off = 0;  // added to a sample point to give its position: half a texel when bilinear
    // 2^32 / max(|du|, |dv|) in whole pixels, rounded down: how many pixels a turned span crosses per
    // position of reach, in 32.32 fixed point.
    std::uint64_t pixels_per_position = 0;

    [[gnu::always_inline]] std::ptrdiff_t at(fixed u, fixed v) const {
        return ((v + off) >> 32) * stride + ((u + off) >> 32);
    }
};

// Passes over the pixels of a span in any direction whose sample positions are clear, from pixel px
// (sample point u, v) up to hi, but only a run of at least `at_least` pixels at a time. A clear position
// whose reach is n has only clear positions within n - 1 along both axes, and a span moves at most
// max(|du|, |dv|) per pixel, so every pixel until it has moved n - 1 is passed in one step. Stops on a
// pixel that may show, before a shorter run, or with px == hi when none is left.
[[gnu::always_inline]] inline void skip_clear_reach(const clear_map &clear, int &px, int hi, fixed &u,
                                                    fixed &v, fixed du, fixed dv, int at_least = 1) {
    while (px < hi) {
        const std::uint32_t n = clear.reach[clear.at(u, v)];
        if (n == 0) return;
        const std::uint64_t run = 1 + (((n - 1) * clear.pixels_per_position) >> 32);
        if (run >= static_cast<std::uint64_t>(hi - px)) {
            u += du * (hi - px), v += dv * (hi - px);
            px = hi;
            return;
        }
        if (run < static_cast<std::uint64_t>(at_least)) return;
        const auto k = static_cast<int>(run);
        px += k, u += du * k, v += dv * k;
    }
}

// The first position from `next` on in a row of `seen` that may show, or row_len: eight at a time
// through long clear runs.
[[gnu::always_inline]] inline std::ptrdiff_t next_seen(const std::uint8_t *seen_row, std::ptrdiff_t next,
                                                       std::ptrdiff_t row_len) {
    for (std::uint64_t eight; next + 8 <= row_len; next += 8) {
        std::memcpy(&eight, seen_row + next, 8);
        if (eight != 0) break;
    }
    while (next < row_len && !seen_row[next]) ++next;
    return next;
}

// Passes over the pixels of an unturned span (its v fixed) whose positions in a row of the clear map
// are clear: from pixel px, sample point u, up to hi, but only a run of at least `at_least` pixels at a
// time. A run of clear positions is crossed in one step however many pixels it spans. Stops on a pixel
// that may show, before a shorter run, or with px == hi when none is left.
[[gnu::always_inline]] inline void skip_clear_run(const clear_map &clear, fixed v, int &px, int hi, fixed &u,
                                                  fixed du, int at_least = 1) {
    const std::ptrdiff_t row_len = clear.stride;
    const std::uint8_t *seen_row = clear.seen + ((v + clear.off) >> 32) * row_len;
    fixed at = u + clear.off;
    while (px < hi) {
        const std::ptrdiff_t pos = static_cast<std::ptrdiff_t>(at >> 32);
        if (seen_row[pos]) break;
        if (du <= 0) {  // mirrored or still: one pixel at a time
            if (at_least > 1) break;
            ++px, at += du;
            continue;
        }
        const std::ptrdiff_t next = next_seen(seen_row, pos + 1, row_len);
        // The first pixel whose position reaches `next`, in the same integer steps as the span's.
        const fixed k =
            next < row_len ? ((static_cast<fixed>(next) << 32) - at + du - 1) / du : fixed{hi - px};
        if (k >= hi - px) {
            at += (hi - px) * du;
            px = hi;
            break;
        }
        if (k < at_least) break;
        px += static_cast<int>(k);
        at += k * du;
    }
    u = at - clear.off;
}

// Sets one pixel of a span from the sample at (u, v): the scalar reference for every mode.
template <int Blend, bool Tinted, bool Covered, class Sampler>
[[gnu::always_inline]] inline void fill_pixel(std::uint32_t &dst, fixed u, fixed v, const Sampler &sample,
                                              const paint &p, const clear_map &clear) {
    if constexpr (Covered) {
        if (!clear.seen[clear.at(u, v)]) return;
    }
    const std::uint32_t s = sample(u, v);
    const std::uint32_t sa = s >> 24;
    if constexpr (Blend != blend_solid) {
        if (sa == 0) return;
    }
    if constexpr (Blend == blend_mask) {
        if (!p.mask_on[sa]) return;
    }
    std::uint32_t colour = s | 0xFF000000u;
    if constexpr (Tinted)
        colour = 0xFF000000u | (std::uint32_t{p.tint_r[channel(s, 16)]} << 16) |
                 (std::uint32_t{p.tint_g[channel(s, 8)]} << 8) | p.tint_b[channel(s, 0)];
    if constexpr (Blend == blend_mask || Blend == blend_solid) {
        dst = colour;
    } else if constexpr (Blend == blend_alpha) {
        const std::uint32_t a = p.alpha[sa];
        if (a == 0) return;
        dst = a == 255 ? colour : lerp_texel(dst, colour, a + (a >> 7));  // weight 0..255 made 0..256
    } else {
        const std::uint32_t a = p.alpha[sa];
        if (a == 0) return;
        const std::uint32_t cr = channel(colour, 16), cg = channel(colour, 8), cb = channel(colour, 0);
        const std::uint32_t dr = channel(dst, 16), dg = channel(dst, 8), db = channel(dst, 0);
        std::uint32_t r, g, b;
        if constexpr (Blend == blend_light) {
            r = std::min(255u, dr + div255(cr * a));
            g = std::min(255u, dg + div255(cg * a));
            b = std::min(255u, db + div255(cb * a));
        } else {  // shade: the destination darkened by the colour, as far as the alpha reaches
            r = div255(div255(dr * cr) * a + dr * (255 - a));
            g = div255(div255(dg * cg) * a + dg * (255 - a));
            b = div255(div255(db * cb) * a + db * (255 - a));
        }
        dst = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
}

}  // namespace platform::raster_detail
