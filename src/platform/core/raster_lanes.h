// The software rasterizer's vector spans, written once for any width: bilinear alpha, light and mask
// spans and unscaled alpha spans a group of pixels at a time, giving exactly the scalar reference's
// pixels (the same integer steps in 16-bit lanes). Included by raster_simd.h once per vector layer,
// inside a namespace that names the layer `simd` (simd4.h or simd8.h); it has no include guard and
// includes nothing for that reason.

// x / 255 rounded in each 16-bit lane, for x in 0 .. 255 * 255: div255 four channels at a time.
[[gnu::always_inline]] inline simd::vec div255_lanes(simd::vec x) {
    using namespace simd;
    x = add16(x, splat16(128));
    return shr16<8>(add16(x, shr16<8>(x)));
}

// A group's sample points a pixel apart along a span, each a 32.32 fixed-point coordinate kept as its
// whole part (signed) and its fraction in two 32-bit lanes, so that whole texels and 8-bit fractions
// come straight out of the lanes.
struct fixed_lanes {
    simd::vec whole, part;

    static fixed_lanes splat(fixed x) {
        return {simd::splat32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) >> 32)),
                simd::splat32(static_cast<std::uint32_t>(x))};
    }
    static fixed_lanes steps(fixed step) {  // 0, 1, 2, ... steps, one to a lane
        alignas(32) std::uint32_t whole[simd::group], part[simd::group];
        for (int k = 0; k < simd::group; ++k) {
            whole[k] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(step * k) >> 32);
            part[k] = static_cast<std::uint32_t>(step * k);
        }
        return {simd::load_group(whole), simd::load_group(part)};
    }
    // The 64-bit sum in each lane: the fractions' carry goes into the whole parts.
    [[gnu::always_inline]] fixed_lanes operator+(const fixed_lanes &o) const {
        using namespace simd;
        const vec sum = add32(part, o.part);
        return {sub32(add32(whole, o.whole), lt_u32(sum, part)), sum};
    }
};

// Each pixel's own weight (the low four 16-bit lanes of w, in each half) spread over its four channels:
// pixels 0 and 1 of the half in the first vector, 2 and 3 in the second.
[[gnu::always_inline]] inline void spread_weights(simd::vec w, simd::vec &w01, simd::vec &w23) {
    using namespace simd;
    const vec twice = zip16_lo(w, w);
    w01 = zip32_lo(twice, twice);
    w23 = zip32_hi(twice, twice);
}

// (a * (256 - w) + b * w) >> 8 in each 16-bit lane, lerp_texel on widened channels, given w2 = 2 * w:
// as a + ((b - a) * w) >> 8, the product's high half (b - a within +-255 and w within 0..256 keep the
// operands inside 16 signed bits).
[[gnu::always_inline]] inline simd::vec lerp_lanes(simd::vec a, simd::vec b, simd::vec w2) {
    using namespace simd;
    return add16(a, mulhi16(shl16<7>(sub16(b, a)), w2));
}

// The alpha blend of a group, lerp_texel's arithmetic: each pixel of dst moved towards its colour made
// opaque (c01 and c23 its channels widened, as widen_lo and widen_hi lay them out) by the weight
// a + a / 128, a being its alpha through the paint (0..255, a 32-bit lane each). A weight of 0 leaves
// the pixel as it was.
[[gnu::always_inline]] inline simd::vec alpha_over(simd::vec dst, simd::vec c01, simd::vec c23, simd::vec a) {
    using namespace simd;
    const vec alpha_lanes = widen_lo(splat32(0xFF000000u));
    c01 = or_(c01, alpha_lanes);
    c23 = or_(c23, alpha_lanes);
    const vec w = add32(a, shr32<7>(a));
    vec w01, w23;
    spread_weights(narrow32(add32(w, w), w), w01, w23);  // doubled, for lerp_lanes
    return narrow(lerp_lanes(widen_lo(dst), c01, w01), lerp_lanes(widen_hi(dst), c23, w23));
}

// What the spans of one draw share, worked out once per draw rather than for every row.
struct span_draw {
    simd::vec tint, last_i, last_j, stride_lanes, mask_below, alpha_k, alpha_bias;
    // The steps from the first of a group's sample points to each, and from one group to the next.
    fixed_lanes u_steps, v_steps, u_group, v_group;

    span_draw(const simd4_bilinear_sampler &sample, const paint &p, fixed du, fixed dv) {
        using namespace simd;
        tint = widen_lo(
            splat32(std::uint32_t{p.tint_r[255]} << 16 | std::uint32_t{p.tint_g[255]} << 8 | p.tint_b[255]));
        last_i = splat32(static_cast<std::uint32_t>(sample.width - 1));
        last_j = splat32(static_cast<std::uint32_t>(sample.height - 1));
        stride_lanes = splat32(static_cast<std::uint32_t>(sample.stride));
        mask_below = splat32(static_cast<std::uint32_t>(p.mask_from - 1));
        alpha_k = splat32(static_cast<std::uint32_t>(p.alpha_k));
        alpha_bias = splat32(static_cast<std::uint32_t>(p.alpha_bias));
        u_steps = fixed_lanes::steps(du), v_steps = fixed_lanes::steps(dv);
        u_group = fixed_lanes::splat(simd::group * du), v_group = fixed_lanes::splat(simd::group * dv);
    }
};

// Bilinear alpha, light and mask spans a group at a time: the group's sample points' texels, fractions
// and bounds in vector lanes, the 2x2 mix of its pixels side by side, and the blend. Runs of clear
// pixels (by the coverage) two or more long are passed over; the last pixels of the span go through the
// scalar reference. The picture must be under 32768 texels across and down; `draw` must have been made
// for this sampler, paint, du and dv.
template <int Blend, bool Tinted, bool Covered>
void fill_span_lanes(std::uint32_t *row, int lo, int hi, fixed u, fixed v, fixed du, fixed dv,
                     const simd4_bilinear_sampler &sample, const paint &p, const clear_map &clear,
                     const span_draw &draw) {
    using namespace simd;
    static_assert(Blend == blend_alpha || Blend == blend_light || Blend == blend_mask);
    const vec opaque = splat32(0xFF000000u);
    const vec tint = draw.tint, last_i = draw.last_i, last_j = draw.last_j;
    const vec stride_lanes = draw.stride_lanes, mask_below = draw.mask_below;
    const vec alpha_k = draw.alpha_k, alpha_bias = draw.alpha_bias;
    const std::ptrdiff_t stride = sample.stride;
    // The sample points less half a texel: whole texel of the 2x2's top-left corner, fraction on top.
    const fixed_lanes u_steps = draw.u_steps, v_steps = draw.v_steps;
    const fixed_lanes u_group = draw.u_group, v_group = draw.v_group;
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
        if (px + group > hi) break;
        if (moved) {
            us = fixed_lanes::splat(u - fixed_half) + u_steps;
            vs = fixed_lanes::splat(v - fixed_half) + v_steps;
            moved = false;
        }
        const int at_px = px;
        const vec ii = us.whole, jj = vs.whole;
        const vec fx = shr32<24>(us.part), fy = shr32<24>(vs.part);
        us = us + u_group, vs = vs + v_group;
        u += group * du, v += group * dv;
        px += group;
        // Each pixel's 2x2: the top-left and top-right texels of pixels 0 and 1, then of 2 and 3, then
        // the bottom rows' likewise (in each half of a wider vector). Where a 2x2 reaches past the
        // picture's edge, the pixels' texels are fetched one by one (the surround where outside); the
        // mixing is the same.
        vec top01, top23, bot01, bot23;
        if (all32(and_(lt_u32(ii, last_i), lt_u32(jj, last_j)))) {
            alignas(32) std::uint32_t at[group];
            store_group(at, add32(mul32_small(jj, stride_lanes), ii));
            gather_pairs(sample.pixels, at, top01, top23);
            gather_pairs(sample.pixels + stride, at, bot01, bot23);
        } else {
            alignas(32) std::uint32_t i_at[group], j_at[group], top[2 * group], bottom[2 * group];
            store_group(i_at, ii);
            store_group(j_at, jj);
            for (int k = 0; k < group; ++k) {
                const auto i = static_cast<int>(i_at[k]), j = static_cast<int>(j_at[k]);
                top[2 * k] = sample.fetch(i, j), top[2 * k + 1] = sample.fetch(i + 1, j);
                bottom[2 * k] = sample.fetch(i, j + 1), bottom[2 * k + 1] = sample.fetch(i + 1, j + 1);
            }
            split_pairs(top, top01, top23);
            split_pairs(bottom, bot01, bot23);
        }
        // Where all the group's texels are clear, its samples are, and every mode leaves the pixels as
        // they were: the group ends here, before the mixing.
        if (all32(eq32(shr32<24>(or_(or_(top01, top23), or_(bot01, bot23))), zero()))) continue;
        const vec tl = evens32(top01, top23), tr = odds32(top01, top23);
        const vec bl = evens32(bot01, bot23), br = odds32(bot01, bot23);
        const vec fractions = narrow32(fx, fy);  // fx of the half's four pixels, then fy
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
            store_group(out, select(on, or_(narrow(c01, c23), opaque), load_group(out)));
            continue;
        }
        // The samples' alpha through the paint's table, in 32-bit lanes: by its sum where it has one,
        // so the lanes need not go through scalar code.
        vec a4;
        if (p.alpha_by_sum) {
            a4 = shr32<15>(add32(mul32_small(shr32<24>(narrow(s01, s23)), alpha_k), alpha_bias));
        } else {
            alignas(32) std::uint32_t a[group];
            store_group(a, narrow(s01, s23));
            for (std::uint32_t &x : a) x = p.alpha[x >> 24];
            a4 = load_group(a);
        }
        vec c01 = s01, c23 = s23;
        if constexpr (Tinted) {
            c01 = div255_lanes(mul16(c01, tint));
            c23 = div255_lanes(mul16(c23, tint));
        }
        const vec dst = load_group(out);
        if constexpr (Blend == blend_alpha) {
            store_group(out, alpha_over(dst, c01, c23, a4));
        } else {
            // Light: each channel plus the colour times the alpha, capped at 255; pixels of alpha 0 stay.
            const vec d01 = widen_lo(dst), d23 = widen_hi(dst);
            vec a01, a23;
            spread_weights(narrow32(a4, a4), a01, a23);
            const vec r01 = add16(d01, div255_lanes(mul16(c01, a01)));
            const vec r23 = add16(d23, div255_lanes(mul16(c23, a23)));
            const vec lit = or_(narrow(r01, r23), opaque);
            const vec keep = eq32(a4, zero());
            store_group(out, select(keep, dst, lit));
        }
    }
    for (; px < hi; ++px, u += du, v += dv)
        fill_pixel<Blend, Tinted, Covered>(row[px], u, v, sample, p, clear);
}

// An unturned, unscaled alpha span sampled nearest, a group at a time: pixel k takes the texel src[k],
// so the texels load straight from the picture's row; a group whose texels are all clear is left as it
// was. The paint's alpha must have its sum (alpha_by_sum). Stops before the last pixels of the span,
// fewer than a group, and returns the first pixel it left for the caller.
template <bool Tinted>
int fill_straight_lanes(std::uint32_t *row, int lo, int hi, const std::uint32_t *src, const paint &p) {
    using namespace simd;
    const vec tint = widen_lo(
        splat32(std::uint32_t{p.tint_r[255]} << 16 | std::uint32_t{p.tint_g[255]} << 8 | p.tint_b[255]));
    const vec alpha_k = splat32(static_cast<std::uint32_t>(p.alpha_k));
    const vec alpha_bias = splat32(static_cast<std::uint32_t>(p.alpha_bias));
    int px = lo;
    for (; px + group <= hi; px += group, src += group) {
        const vec texels = load_group(src);
        const vec sa = shr32<24>(texels);
        if (all32(eq32(sa, zero()))) continue;
        // As the bilinear spans blend their samples: the alpha by its sum, the colour tinted.
        const vec a = shr32<15>(add32(mul32_small(sa, alpha_k), alpha_bias));
        vec c01 = widen_lo(texels), c23 = widen_hi(texels);
        if constexpr (Tinted) {
            c01 = div255_lanes(mul16(c01, tint));
            c23 = div255_lanes(mul16(c23, tint));
        }
        std::uint32_t *out = row + px;
        store_group(out, alpha_over(load_group(out), c01, c23, a));
    }
    return px;
}
