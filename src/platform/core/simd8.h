// The eight-pixel counterpart of simd4.h on AVX2: 256-bit vectors taken as two 128-bit halves, each
// doing what one simd4 vector does, for processors that have it (asked at run time).
#pragma once

#include <cstdint>

#include "platform/core/simd4.h"

// Only where the compiler can build AVX2 code for single functions in a file built for plain x86-64,
// and not on Windows, where GCC keeps 256-bit values on a stack aligned for 128 bits only.
#if defined(SALTBURST_SIMD4_SSE2) && defined(__GNUC__) && !defined(__clang__) && !defined(_WIN32)
#define SALTBURST_SIMD8 1
#include <immintrin.h>

// Everything defined from here to the matching pop runs only once has_avx2() said yes.
#pragma GCC push_options
#pragma GCC target("avx2")

namespace platform::simd8 {

// A group of pixels the spans take at once: four in each half.
constexpr int group = 8;

using vec = __m256i;

[[gnu::always_inline]] inline vec zero() { return _mm256_setzero_si256(); }
[[gnu::always_inline]] inline vec load_group(const std::uint32_t *p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
}
[[gnu::always_inline]] inline void store_group(std::uint32_t *p, vec v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v);
}
// The halves made one: lo below, hi above.
[[gnu::always_inline]] inline vec join(__m128i lo, __m128i hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}
// Pixel k's two texels at pairs[2k] and pairs[2k + 1]: pixels 0, 1 (below) and 4, 5 (above) in p01,
// pixels 2, 3 and 6, 7 in p23, as the halves of the spans lay their pixels out.
[[gnu::always_inline]] inline void split_pairs(const std::uint32_t *pairs, vec &p01, vec &p23) {
    p01 = join(simd4::load4(pairs), simd4::load4(pairs + 8));
    p23 = join(simd4::load4(pairs + 4), simd4::load4(pairs + 12));
}
// The same for the texels base[at[k]] and base[at[k] + 1].
[[gnu::always_inline]] inline void gather_pairs(const std::uint32_t *base, const std::uint32_t *at, vec &p01,
                                                vec &p23) {
    using simd4::load2, simd4::low_halves;
    p01 = join(low_halves(load2(base + at[0]), load2(base + at[1])),
               low_halves(load2(base + at[4]), load2(base + at[5])));
    p23 = join(low_halves(load2(base + at[2]), load2(base + at[3])),
               low_halves(load2(base + at[6]), load2(base + at[7])));
}

// The rest as simd4.h has them, in each half.
[[gnu::always_inline]] inline vec widen_lo(vec v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
[[gnu::always_inline]] inline vec widen_hi(vec v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
[[gnu::always_inline]] inline vec narrow(vec a, vec b) { return _mm256_packus_epi16(a, b); }
[[gnu::always_inline]] inline vec add16(vec a, vec b) { return _mm256_add_epi16(a, b); }
[[gnu::always_inline]] inline vec sub16(vec a, vec b) { return _mm256_sub_epi16(a, b); }
[[gnu::always_inline]] inline vec mul16(vec a, vec b) { return _mm256_mullo_epi16(a, b); }
[[gnu::always_inline]] inline vec mulhi16(vec a, vec b) { return _mm256_mulhi_epi16(a, b); }
template <int N>
[[gnu::always_inline]] inline vec shr16(vec a) {
    return _mm256_srli_epi16(a, N);
}
template <int N>
[[gnu::always_inline]] inline vec shl16(vec a) {
    return _mm256_slli_epi16(a, N);
}
[[gnu::always_inline]] inline vec splat16(int x) { return _mm256_set1_epi16(static_cast<short>(x)); }
[[gnu::always_inline]] inline vec high_down(vec a) { return _mm256_srli_si256(a, 8); }
[[gnu::always_inline]] inline vec or_(vec a, vec b) { return _mm256_or_si256(a, b); }
[[gnu::always_inline]] inline vec and_(vec a, vec b) { return _mm256_and_si256(a, b); }
[[gnu::always_inline]] inline vec select(vec mask, vec a, vec b) {
    return _mm256_or_si256(_mm256_and_si256(mask, a), _mm256_andnot_si256(mask, b));
}
[[gnu::always_inline]] inline vec splat32(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
[[gnu::always_inline]] inline vec eq32(vec a, vec b) { return _mm256_cmpeq_epi32(a, b); }
[[gnu::always_inline]] inline vec add32(vec a, vec b) { return _mm256_add_epi32(a, b); }
[[gnu::always_inline]] inline vec sub32(vec a, vec b) { return _mm256_sub_epi32(a, b); }
template <int N>
[[gnu::always_inline]] inline vec shr32(vec a) {
    return _mm256_srli_epi32(a, N);
}
[[gnu::always_inline]] inline vec mul32_small(vec a, vec b) { return _mm256_madd_epi16(a, b); }
[[gnu::always_inline]] inline vec gt32(vec a, vec b) { return _mm256_cmpgt_epi32(a, b); }
[[gnu::always_inline]] inline vec lt_u32(vec a, vec b) {
    const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    return _mm256_cmpgt_epi32(_mm256_xor_si256(b, flip), _mm256_xor_si256(a, flip));
}
[[gnu::always_inline]] inline bool all32(vec mask) { return _mm256_movemask_epi8(mask) == -1; }
[[gnu::always_inline]] inline vec evens32(vec a, vec b) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}
[[gnu::always_inline]] inline vec odds32(vec a, vec b) {
    return _mm256_castps_si256(
        _mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}
[[gnu::always_inline]] inline vec narrow32(vec a, vec b) { return _mm256_packs_epi32(a, b); }
[[gnu::always_inline]] inline vec zip16_lo(vec a, vec b) { return _mm256_unpacklo_epi16(a, b); }
[[gnu::always_inline]] inline vec zip32_lo(vec a, vec b) { return _mm256_unpacklo_epi32(a, b); }
[[gnu::always_inline]] inline vec zip32_hi(vec a, vec b) { return _mm256_unpackhi_epi32(a, b); }

}  // namespace platform::simd8

#pragma GCC pop_options

namespace platform::simd8 {

// Whether this processor (and its system) runs AVX2 code. Safe from static initialisers too: the
// processor is asked first, whether or not the runtime's own initialiser has run yet.
inline bool has_avx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

}  // namespace platform::simd8

#endif
