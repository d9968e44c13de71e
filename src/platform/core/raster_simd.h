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

// Four sample points a pixel apart along a span, each a 32.32 fixed-point coordinate kept as its whole
// part (signed) and its fraction in two 32-bit lanes, so that whole texels and 8-bit fractions come
// straight out of the lanes.
struct fixed_lanes {
    simd4::vec whole, part;

    static fixed_lanes splat(fixed x) {
        return {simd4::splat32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) >> 32)),
                simd4::splat32(static_cast<std::uint32_t>(x))};
    }
    static fixed_lanes steps(fixed step) {  // 0, 1, 2 and 3 steps
        const auto w = [&](int k) { return static_cast<std::int32_t>((step * k) >> 32); };
        const auto f = [&](int k) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(step * k)); };
        return {simd4::lanes32(w(0), w(1), w(2), w(3)), simd4::lanes32(f(0), f(1), f(2), f(3))};
    }
    // The 64-bit sum in each lane: the fractions' carry goes into the whole parts.
    [[gnu::always_inline]] fixed_lanes operator+(const fixed_lanes &o) const {
        using namespace simd4;
        const vec sum = add32(part, o.part);
        return {sub32(add32(whole, o.whole), lt_u32(sum, part)), sum};
    }
};

// Each pixel's own weight (lanes 0-3 of w, 16 bits each) spread over its four channels: pixels 0 and 1
// in the first vector, 2 and 3 in the second.
[[gnu::always_inline]] inline void spread_weights(simd4::vec w, simd4::vec &w01, simd4::vec &w23) {
    using namespace simd4;
    const vec twice = zip16_lo(w, w);
    w01 = zip32_lo(twice, twice);
    w23 = zip32_hi(twice, twice);
}

// (a * (256 - w) + b * w) >> 8 in each 16-bit lane, lerp_texel on widened channels, given w2 = 2 * w:
// as a + ((b - a) * w) >> 8, the product's high half (b - a within +-255 and w within 0..256 keep the
// operands inside 16 signed bits).
[[gnu::always_inline]] inline simd4::vec lerp_lanes(simd4::vec a, simd4::vec b, simd4::vec w2) {
    using namespace simd4;
    return add16(a, mulhi16(shl16<7>(sub16(b, a)), w2));
}

// What the four-lane spans of one draw share, worked out once per draw rather than for every row.
struct simd4_draw {
    simd4::vec tint, last_i, last_j, stride_lanes, mask_below, alpha_k, alpha_bias;
    // The steps from the first of four sample points to each, and from one four to the next.
    fixed_lanes u_steps, v_steps, u_four, v_four;

    simd4_draw(const simd4_bilinear_sampler &sample, const paint &p, fixed du, fixed dv) {
        using namespace simd4;
        tint = widen_lo(
            splat32(std::uint32_t{p.tint_r[255]} << 16 | std::uint32_t{p.tint_g[255]} << 8 | p.tint_b[255]));
        last_i = splat32(static_cast<std::uint32_t>(sample.width - 1));
        last_j = splat32(static_cast<std::uint32_t>(sample.height - 1));
        stride_lanes = splat32(static_cast<std::uint32_t>(sample.stride));
        mask_below = splat32(static_cast<std::uint32_t>(p.mask_from - 1));
        alpha_k = splat32(static_cast<std::uint32_t>(p.alpha_k));
        alpha_bias = splat32(static_cast<std::uint32_t>(p.alpha_bias));
        u_steps = fixed_lanes::steps(du), v_steps = fixed_lanes::steps(dv);
        u_four = fixed_lanes::splat(4 * du), v_four = fixed_lanes::splat(4 * dv);
    }
};

// Bilinear alpha, light and mask spans four pixels at a time: the four sample points' texels, fractions
// and bounds in vector lanes, the 2x2 mix of the four pixels side by side, and the blend. Runs of clear
// pixels (by the coverage) a group long or more are passed over; the last pixels of the span go through
// the scalar reference. The picture must be under 32768 texels across and down; `draw` must have been
// made for this sampler, paint, du and dv.
template <int Blend, bool Tinted, bool Covered>
void fill_span_simd4(std::uint32_t *row, int lo, int hi, fixed u, fixed v, fixed du, fixed dv,
                     const simd4_bilinear_sampler &sample, const paint &p, const clear_map &clear,
                     const simd4_draw &draw) {
    using namespace simd4;
    static_assert(Blend == blend_alpha || Blend == blend_light || Blend == blend_mask);
    const vec opaque = splat32(0xFF000000u);
    const vec tint = draw.tint, last_i = draw.last_i, last_j = draw.last_j;
    const vec stride_lanes = draw.stride_lanes, mask_below = draw.mask_below;
    const vec alpha_k = draw.alpha_k, alpha_bias = draw.alpha_bias;
    const std::ptrdiff_t stride = sample.stride;
    // The sample points less half a texel: whole texel of the 2x2's top-left corner, fraction on top.
    const fixed_lanes u_steps = draw.u_steps, v_steps = draw.v_steps;
    const fixed_lanes u_four = draw.u_four, v_four = draw.v_four;
    fixed_lanes us{}, vs{};
    bool moved = true;  // the lanes must be set again from u and v
    int px = lo;
    for (;;) {
        if constexpr (Covered) {
            const int was = px;
            // A lone clear pixel is cheaper drawn (its sample is clear) than passed over; from two on,
            // passing over measures faster, though the group's lanes must then be set again.
            if (dv == 0)
                skip_clear_run(clear, v, px, hi, u, du, 2);
            else
                skip_clear_reach(clear, px, hi, u, v, du, dv, 2);
            moved |= px != was;
        }
        if (px + 4 > hi) break;
        if (moved) {
            us = fixed_lanes::splat(u - fixed_half) + u_steps;
            vs = fixed_lanes::splat(v - fixed_half) + v_steps;
            moved = false;
        }
        const int at_px = px;
        const vec ii = us.whole, jj = vs.whole;
        const vec fx = shr32<24>(us.part), fy = shr32<24>(vs.part);
        us = us + u_four, vs = vs + v_four;
        u += 4 * du, v += 4 * dv;
        px += 4;
        // Each pixel's 2x2: the top-left and top-right texels of pixels 0 and 1, then of 2 and 3, then
        // the bottom rows' likewise. Where a 2x2 reaches past the picture's edge, the four pixels'
        // texels are fetched one by one (the surround where outside); the mixing is the same.
        vec top01, top23, bot01, bot23;
        if (all32(and_(lt_u32(ii, last_i), lt_u32(jj, last_j)))) {
            std::uint32_t at[4];
            store4(at, add32(mul32_small(jj, stride_lanes), ii));
            const std::uint32_t *t0 = sample.pixels + at[0], *t1 = sample.pixels + at[1];
            const std::uint32_t *t2 = sample.pixels + at[2], *t3 = sample.pixels + at[3];
            top01 = low_halves(load2(t0), load2(t1)), top23 = low_halves(load2(t2), load2(t3));
            bot01 = low_halves(load2(t0 + stride), load2(t1 + stride));
            bot23 = low_halves(load2(t2 + stride), load2(t3 + stride));
        } else {
            alignas(16) std::uint32_t i4[4], j4[4], texels[16];
            store4(i4, ii);
            store4(j4, jj);
            for (int k = 0; k < 4; ++k) {
                const auto i = static_cast<int>(i4[k]), j = static_cast<int>(j4[k]);
                texels[2 * k] = sample.fetch(i, j), texels[2 * k + 1] = sample.fetch(i + 1, j);
                texels[8 + 2 * k] = sample.fetch(i, j + 1),
                               texels[8 + 2 * k + 1] = sample.fetch(i + 1, j + 1);
            }
            top01 = load4(texels), top23 = load4(texels + 4), bot01 = load4(texels + 8),
            bot23 = load4(texels + 12);
        }
        // Where all sixteen texels are clear, the four samples are, and every mode leaves the pixels
        // as they were: the group ends here, before the mixing.
        if (all32(eq32(shr32<24>(or_(or_(top01, top23), or_(bot01, bot23))), zero()))) continue;
        const vec tl = evens32(top01, top23), tr = odds32(top01, top23);
        const vec bl = evens32(bot01, bot23), br = odds32(bot01, bot23);
        const vec fractions = narrow32(fx, fy);  // fx of the four pixels, then fy
        vec wx01, wx23, wy01, wy23;
        const vec twice = add16(fractions, fractions);  // lerp_lanes takes the weights doubled
        spread_weights(twice, wx01, wx23);
        spread_weights(high_down(twice), wy01, wy23);
        const vec s01 = lerp_lanes(lerp_lanes(widen_lo(tl), widen_lo(tr), wx01),
                                   lerp_lanes(widen_lo(bl), widen_lo(br), wx01), wy01);
        const vec s23 = lerp_lanes(lerp_lanes(widen_hi(tl), widen_hi(tr), wx23),
                                   lerp_lanes(widen_hi(bl), widen_hi(br), wx23), wy23);
        std::uint32_t *out = row + at_px;
        if constexpr (Blend == blend_mask) {
            // Drawn where the sample's alpha reaches the mask's threshold; the colour made opaque.
            const vec on = gt32(shr32<24>(narrow(s01, s23)), mask_below);
            vec c01 = s01, c23 = s23;
            if constexpr (Tinted) {
                c01 = div255_lanes(mul16(c01, tint));
                c23 = div255_lanes(mul16(c23, tint));
            }
            store4(out, select(on, or_(narrow(c01, c23), opaque), load4(out)));
            continue;
        }
        // The four samples' alpha through the paint's table, in 32-bit lanes: by its sum where it has
        // one, so the lanes need not go through scalar code.
        vec a4;
        if (p.alpha_by_sum)
            a4 = shr32<15>(add32(mul32_small(shr32<24>(narrow(s01, s23)), alpha_k), alpha_bias));
        else
            a4 = lanes32(p.alpha[lane16<3>(s01)], p.alpha[lane16<7>(s01)], p.alpha[lane16<3>(s23)],
                         p.alpha[lane16<7>(s23)]);
        vec c01 = s01, c23 = s23;
        if constexpr (Tinted) {
            c01 = div255_lanes(mul16(c01, tint));
            c23 = div255_lanes(mul16(c23, tint));
        }
        const vec dst = load4(out);
        const vec d01 = widen_lo(dst), d23 = widen_hi(dst);
        if constexpr (Blend == blend_alpha) {
            // lerp_texel with weight a + a / 128, towards the opaque colour; a weight of 0 leaves the
            // pixel as it was.
            const vec alpha_lanes = widen_lo(opaque);
            c01 = or_(c01, alpha_lanes);
            c23 = or_(c23, alpha_lanes);
            const vec w = add32(a4, shr32<7>(a4));
            vec w01, w23;
            spread_weights(narrow32(add32(w, w), w), w01, w23);  // doubled, for lerp_lanes
            store4(out, narrow(lerp_lanes(d01, c01, w01), lerp_lanes(d23, c23, w23)));
        } else {
            // Light: each channel plus the colour times the alpha, capped at 255; pixels of alpha 0 stay.
            vec a01, a23;
            spread_weights(narrow32(a4, a4), a01, a23);
            const vec r01 = add16(d01, div255_lanes(mul16(c01, a01)));
            const vec r23 = add16(d23, div255_lanes(mul16(c23, a23)));
            const vec lit = or_(narrow(r01, r23), opaque);
            const vec keep = eq32(a4, zero());
            store4(out, select(keep, dst, lit));
        }
    }
    for (; px < hi; ++px, u += du, v += dv)
        fill_pixel<Blend, Tinted, Covered>(row[px], u, v, sample, p, clear);
}

}  // namespace platform::raster_detail
