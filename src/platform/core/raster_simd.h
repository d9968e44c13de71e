// The software rasterizer's vector spans: the 2x2 texel mix with both rows at once, and the bilinear
// spans of raster_lanes.h built on each vector layer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/core/raster_pixel.h"
#include "platform/core/simd4.h"
#include "platform/core/simd8.h"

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

}  // namespace platform::raster_detail

// The spans, once on each vector layer: four pixels at a time everywhere, eight on AVX2 where the
// compiler builds it (taken only where the processor runs it).
namespace platform::raster_detail::lanes4 {
namespace simd = platform::simd4;
#include "platform/core/raster_lanes.h"
}  // namespace platform::raster_detail::lanes4

#if defined(SALTBURST_SIMD8)
#pragma GCC push_options
#pragma GCC target("avx2")
namespace platform::raster_detail::lanes8 {
namespace simd = platform::simd8;
#include "platform/core/raster_lanes.h"
}  // namespace platform::raster_detail::lanes8
#pragma GCC pop_options
#endif
