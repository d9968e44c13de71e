// The software rasterizer's four-lane spans: bilinear alpha and light spans four pixels at a time on the
// portable vector layer, giving exactly the scalar reference's pixels (the same integer steps in 16-bit
// lanes), and the 2x2 texel mix with both rows at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/raster_pixel.h"
#include "platform/core/simd4.h"

namespace platform::raster_detail {

// One bilinear sample in the low four 16-bit lanes (blue first): the arithmetic of scalar_mix, both
// rows at once. The top row's texels are a0 (left) and a1, the bottom row's b0 and b1.
[[gnu::always_inline]] inline simd4::vec mix_lanes(simd4::vec top, simd4::vec bottom, int fx, int fy) {
    using namespace simd4;
    const vec across_w = pair16(256 - fx, fx);
    const vec t = mul16(widen_lo(top), across_w);
    const vec b = mul16(widen_lo(bottom), across_w);
    // Each row's two texels summed: the top row's in the low half, the bottom row's in the high half.
    const vec rows = shr16<8>(add16(low_halves(t, b), high_halves(t, b)));
    const vec weighted = mul16(rows, pair16(256 - fy, fy));
    return shr16<8>(add16(weighted, high_down(weighted)));
}

// scalar_mix on the vector layer.
struct simd4_mix {
    [[gnu::always_inline]] std::uint32_t operator()(std::uint32_t t00, std::uint32_t t10, std::uint32_t t01,
                                                    std::uint32_t t11, std::uint32_t fx,
                                                    std::uint32_t fy) const {
        using namespace simd4;
        const vec texels = lanes32(static_cast<std::int32_t>(t00), static_cast<std::int32_t>(t10),
                                   static_cast<std::int32_t>(t01), static_cast<std::int32_t>(t11));
        const vec down = mix_lanes(texels, high_down(texels), static_cast<int>(fx), static_cast<int>(fy));
        return low32(narrow(down, down));
    }
};
using simd4_bilinear_sampler = bilinear_sampler_of<simd4_mix>;

// x / 255 rounded in each 16-bit lane, for x in 0 .. 255 * 255: div255 four channels at a time.
[[gnu::always_inline]] inline simd4::vec div255_lanes(simd4::vec x) {
    using namespace simd4;
    x = add16(x, splat16(128));
    return shr16<8>(add16(x, shr16<8>(x)));
}

// Bilinear alpha and light spans four pixels at a time. Clear pixels (by the coverage) are passed one at
// a time so that each group starts on one that may show; groups that touch the picture's edge, and the
// last pixels of the span, go through the scalar reference.
template <int Blend, bool Tinted, bool Covered>
void fill_span_simd4(std::uint32_t *row, int lo, int hi, fixed u, fixed v, fixed du, fixed dv,
                     const simd4_bilinear_sampler &sample, const paint &p, const clear_map &clear) {
    using namespace simd4;
    static_assert(Blend == blend_alpha || Blend == blend_light);
    const vec alpha_lanes = widen_lo(splat32(0xFF000000u));
    const vec tint = widen_lo(
        splat32(std::uint32_t{p.tint_r[255]} << 16 | std::uint32_t{p.tint_g[255]} << 8 | p.tint_b[255]));
    const auto last_i = static_cast<unsigned>(sample.width - 1);
    const auto last_j = static_cast<unsigned>(sample.height - 1);
    const std::ptrdiff_t stride = sample.stride;
    int px = lo;
    for (;;) {
        if constexpr (Covered) {
            if (dv == 0)
                skip_clear_run(clear.seen + ((v + clear.off) >> 32) * clear.stride, clear.stride, px, hi, u,
                               du, clear.off);
            else
                skip_clear_reach(clear, px, hi, u, v, du, dv);
        }
        if (px + 4 > hi) break;
        // The four sample points' texels and fractions.
        const fixed uk[4] = {u, u + du, u + 2 * du, u + 3 * du}, vk[4] = {v, v + dv, v + 2 * dv, v + 3 * dv};
        u += 4 * du, v += 4 * dv;
        const int at_px = px;
        px += 4;
        std::ptrdiff_t at[4];
        int fx[4], fy[4];
        bool inner = true;
        for (int k = 0; k < 4; ++k) {
            const fixed us = uk[k] - fixed_half, vs = vk[k] - fixed_half;
            const int i = static_cast<int>(us >> 32), j = static_cast<int>(vs >> 32);
            fx[k] = static_cast<int>((us >> 24) & 0xFF);
            fy[k] = static_cast<int>((vs >> 24) & 0xFF);
            inner &= static_cast<unsigned>(i) < last_i && static_cast<unsigned>(j) < last_j;
            at[k] = static_cast<std::ptrdiff_t>(j) * stride + i;
        }
        if (!inner) {
            for (int k = 0; k < 4; ++k)
                fill_pixel<Blend, Tinted, Covered>(row[at_px + k], uk[k], vk[k], sample, p, clear);
            continue;
        }
        auto sample_at = [&](int k) {
            const std::uint32_t *t = sample.pixels + at[k];
            return mix_lanes(load2(t), load2(t + stride), fx[k], fy[k]);
        };
        const vec s01 = low_halves(sample_at(0), sample_at(1));
        const vec s23 = low_halves(sample_at(2), sample_at(3));
        const int a0 = p.alpha[lane16<3>(s01)], a1 = p.alpha[lane16<7>(s01)];
        const int a2 = p.alpha[lane16<3>(s23)], a3 = p.alpha[lane16<7>(s23)];
        if ((a0 | a1 | a2 | a3) == 0) continue;
        vec c01 = s01, c23 = s23;
        if constexpr (Tinted) {
            c01 = div255_lanes(mul16(c01, tint));
            c23 = div255_lanes(mul16(c23, tint));
        }
        c01 = or_(c01, alpha_lanes);
        c23 = or_(c23, alpha_lanes);
        std::uint32_t *out = row + at_px;
        const vec dst = load4(out);
        const vec d01 = widen_lo(dst), d23 = widen_hi(dst);
        if constexpr (Blend == blend_alpha) {
            // lerp_texel with weight a + a / 128; a weight of 0 leaves the pixel as it was.
            const vec w01 = pair16(a0 + (a0 >> 7), a1 + (a1 >> 7));
            const vec w23 = pair16(a2 + (a2 >> 7), a3 + (a3 >> 7));
            const vec k256 = splat16(256);
            const vec r01 = shr16<8>(add16(mul16(d01, sub16(k256, w01)), mul16(c01, w01)));
            const vec r23 = shr16<8>(add16(mul16(d23, sub16(k256, w23)), mul16(c23, w23)));
            store4(out, narrow(r01, r23));
        } else {
            // Light: each channel plus the colour times the alpha, capped at 255; pixels of alpha 0 stay.
            const vec r01 = add16(d01, div255_lanes(mul16(c01, pair16(a0, a1))));
            const vec r23 = add16(d23, div255_lanes(mul16(c23, pair16(a2, a3))));
            const vec lit = or_(narrow(r01, r23), splat32(0xFF000000u));
            const vec keep = eq32(lanes32(a0, a1, a2, a3), zero());
            store4(out, select(keep, dst, lit));
        }
    }
    for (; px < hi; ++px, u += du, v += dv)
        fill_pixel<Blend, Tinted, Covered>(row[px], u, v, sample, p, clear);
}

}  // namespace platform::raster_detail
