// A small portable layer over 128-bit vectors (four 32-bit pixels, or their channels in eight 16-bit
// lanes): SSE2 on x86-64, WebAssembly SIMD128 in the browser, plain loops everywhere else.
#pragma once

#include <cstdint>
#include <cstring>

// SALTBURST_SIMD4_PLAIN forces the plain loops, to check them against the vector units.
#if defined(SALTBURST_SIMD4_PLAIN)
#elif defined(__SSE2__)
#include <emmintrin.h>
// SALTBURST_SIMD4_PLAIN is tested first, so it wins over both vector units. Exactly one branch
// below is compiled.
#define SALTBURST_SIMD4_SSE2 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define SALTBURST_SIMD4_WASM 1
#endif

namespace platform::simd4 {

// Which instruction set the layer compiles to, for the benchmark's heading.
constexpr const char *name =
#if defined(SALTBURST_SIMD4_SSE2)
    "SSE2";
#elif defined(SALTBURST_SIMD4_WASM)
    "WebAssembly SIMD128";
#else
    "scalar";
#endif

#if defined(SALTBURST_SIMD4_SSE2)

using vec = __m128i;

// On SSE2 each operation is a single intrinsic, or a short sequence of them.
[[gnu::always_inline]] inline vec zero() { return _mm_setzero_si128(); }
// Two pixels into the low half, zeros above.
[[gnu::always_inline]] inline vec load2(const std::uint32_t *p) {
    // Reads 8 bytes from any alignment.
    return _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
}
[[gnu::always_inline]] inline vec load4(const std::uint32_t *p) {
    // Unaligned 16-byte load and store, so groups may start on any pixel.
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}
[[gnu::always_inline]] inline void store4(std::uint32_t *p, vec v) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v);
}
// The bytes of the low (high) half, each widened to a 16-bit lane.
[[gnu::always_inline]] inline vec widen_lo(vec v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
// Each byte is zero-extended, so lanes hold 0..255.
[[gnu::always_inline]] inline vec widen_hi(vec v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
// 16-bit lanes narrowed to bytes with saturation: a's lanes first, then b's.
[[gnu::always_inline]] inline vec narrow(vec a, vec b) { return _mm_packus_epi16(a, b); }
// Additions and subtractions wrap modulo 2^16 in each lane.
[[gnu::always_inline]] inline vec add16(vec a, vec b) { return _mm_add_epi16(a, b); }
[[gnu::always_inline]] inline vec sub16(vec a, vec b) { return _mm_sub_epi16(a, b); }
// The low 16 bits of each lane's product.
[[gnu::always_inline]] inline vec mul16(vec a, vec b) { return _mm_mullo_epi16(a, b); }
// The high 16 bits of each lane's product, the lanes taken as signed: the product >> 16, rounded down.
[[gnu::always_inline]] inline vec mulhi16(vec a, vec b) { return _mm_mulhi_epi16(a, b); }
template <int N>
[[gnu::always_inline]] inline vec shr16(vec a) {
    // A logical shift: zeros come in from the top, whatever the sign bit.
    return _mm_srli_epi16(a, N);
}
// Only the low 16 bits of x are kept.
[[gnu::always_inline]] inline vec splat16(int x) { return _mm_set1_epi16(static_cast<short>(x)); }
// Lanes 0-3 hold lo, lanes 4-7 hold hi.
[[gnu::always_inline]] inline vec pair16(int lo, int hi) {
    // lo | hi << 16 puts lo in lane 0 and hi in lane 1. Unpacking 16-bit lanes with themselves
    // gives lo lo hi hi, and unpacking 32-bit lanes gives lo x4 then hi x4. lo is OR'd in whole,
    // so hi's lanes come out as given only for lo in 0..65535.
    const __m128i both = _mm_cvtsi32_si128(lo | hi << 16);
    const __m128i doubled = _mm_unpacklo_epi16(both, both);
    return _mm_unpacklo_epi32(doubled, doubled);
}
template <int Lane>
[[gnu::always_inline]] inline int lane16(vec a) {
    // The lane is zero-extended: 0..65535.
    return _mm_extract_epi16(a, Lane);
}
// The low halves of a and b side by side; the high halves side by side.
[[gnu::always_inline]] inline vec low_halves(vec a, vec b) { return _mm_unpacklo_epi64(a, b); }
// Lanes 4-7 of a in lanes 0-3, then lanes 4-7 of b.
[[gnu::always_inline]] inline vec high_halves(vec a, vec b) { return _mm_unpackhi_epi64(a, b); }
// The high half moved down into the low half, zeros above.
[[gnu::always_inline]] inline vec high_down(vec a) { return _mm_srli_si128(a, 8); }
[[gnu::always_inline]] inline vec or_(vec a, vec b) { return _mm_or_si128(a, b); }
// Where mask is set, a; elsewhere b.
[[gnu::always_inline]] inline vec select(vec mask, vec a, vec b) {
    // A bitwise choice: each mask lane must be all ones or all zeros to pick whole lanes.
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}
// _mm_set_epi32 takes the highest lane first, hence the reversed order: a0 lands in lane 0, the
// lowest address.
[[gnu::always_inline]] inline vec splat32(std::uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
[[gnu::always_inline]] inline vec lanes32(std::int32_t a0, std::int32_t a1, std::int32_t a2,
                                          std::int32_t a3) {
    return _mm_set_epi32(a3, a2, a1, a0);
}
// All ones in each 32-bit lane where a and b are equal.
[[gnu::always_inline]] inline vec eq32(vec a, vec b) { return _mm_cmpeq_epi32(a, b); }
[[gnu::always_inline]] inline std::uint32_t low32(vec a) {
    // Lane 0 (the first pixel of a group).
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(a));
}
template <int N>
[[gnu::always_inline]] inline vec shl16(vec a) {
    // Bits shifted past 16 are lost in each lane.
    return _mm_slli_epi16(a, N);
}
[[gnu::always_inline]] inline vec add32(vec a, vec b) { return _mm_add_epi32(a, b); }
// Both wrap modulo 2^32 in each lane.
[[gnu::always_inline]] inline vec sub32(vec a, vec b) { return _mm_sub_epi32(a, b); }
template <int N>
[[gnu::always_inline]] inline vec shr32(vec a) {
    return _mm_srli_epi32(a, N);
}
// The product in each 32-bit lane, for lanes of 0 .. 32767 in both.
[[gnu::always_inline]] inline vec mul32_small(vec a, vec b) { return _mm_madd_epi16(a, b); }
[[gnu::always_inline]] inline vec and_(vec a, vec b) { return _mm_and_si128(a, b); }
// All ones in each 32-bit lane where a > b, as signed numbers; where a < b as unsigned numbers.
[[gnu::always_inline]] inline vec gt32(vec a, vec b) { return _mm_cmpgt_epi32(a, b); }
// Flipping the sign bit turns unsigned order into signed order. For 0xFFFFFFFF against 1, the
// flipped values are 0x7FFFFFFF and 0x80000001, so the signed test finds no "less than", as
// unsigned order demands.
[[gnu::always_inline]] inline vec lt_u32(vec a, vec b) {
    const __m128i flip = _mm_set1_epi32(static_cast<int>(0x80000000u));
    return _mm_cmplt_epi32(_mm_xor_si128(a, flip), _mm_xor_si128(b, flip));
}
// Whether every 32-bit lane of a mask is set.
[[gnu::always_inline]] inline bool all32(vec mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
// Lanes 0 and 2 of a, then of b; lanes 1 and 3 of a, then of b.
[[gnu::always_inline]] inline vec evens32(vec a, vec b) {
    // The float shuffle only moves bits; the casts convert nothing. _MM_SHUFFLE(2, 0, 2, 0) takes
    // lanes 0 and 2 of a, then lanes 0 and 2 of b.
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
}
// _MM_SHUFFLE(3, 1, 3, 1) takes lanes 1 and 3 of each.
[[gnu::always_inline]] inline vec odds32(vec a, vec b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
}
// 32-bit lanes narrowed to 16 bits with signed saturation: a's lanes first, then b's.
[[gnu::always_inline]] inline vec narrow32(vec a, vec b) { return _mm_packs_epi32(a, b); }
// The low (high) halves' lanes of a and b taken in turns: a0 b0 a1 b1 ...
[[gnu::always_inline]] inline vec zip16_lo(vec a, vec b) { return _mm_unpacklo_epi16(a, b); }
// Lanes 4-7 of a and b alternated: a4 b4 a5 b5 ...
[[gnu::always_inline]] inline vec zip16_hi(vec a, vec b) { return _mm_unpackhi_epi16(a, b); }
// 32-bit lanes alternated: a0 b0 a1 b1, and for the high form a2 b2 a3 b3.
[[gnu::always_inline]] inline vec zip32_lo(vec a, vec b) { return _mm_unpacklo_epi32(a, b); }
[[gnu::always_inline]] inline vec zip32_hi(vec a, vec b) { return _mm_unpackhi_epi32(a, b); }

#elif defined(SALTBURST_SIMD4_WASM)

using vec = v128_t;

// WebAssembly SIMD128: the same operations with the same lane layout as the SSE2 branch.
[[gnu::always_inline]] inline vec zero() { return wasm_i64x2_const(0, 0); }
// Reads 8 bytes into the low half and zeros the high half.
[[gnu::always_inline]] inline vec load2(const std::uint32_t *p) { return wasm_v128_load64_zero(p); }
[[gnu::always_inline]] inline vec load4(const std::uint32_t *p) { return wasm_v128_load(p); }
[[gnu::always_inline]] inline void store4(std::uint32_t *p, vec v) { wasm_v128_store(p, v); }
// Unsigned extension, matching the SSE2 unpack with zero.
[[gnu::always_inline]] inline vec widen_lo(vec v) { return wasm_u16x8_extend_low_u8x16(v); }
[[gnu::always_inline]] inline vec widen_hi(vec v) { return wasm_u16x8_extend_high_u8x16(v); }
// Lanes are taken as signed and saturated to 0..255, as _mm_packus_epi16 does.
[[gnu::always_inline]] inline vec narrow(vec a, vec b) { return wasm_u8x16_narrow_i16x8(a, b); }
[[gnu::always_inline]] inline vec add16(vec a, vec b) { return wasm_i16x8_add(a, b); }
[[gnu::always_inline]] inline vec sub16(vec a, vec b) { return wasm_i16x8_sub(a, b); }
// Keeps the low 16 bits of each product.
[[gnu::always_inline]] inline vec mul16(vec a, vec b) { return wasm_i16x8_mul(a, b); }
[[gnu::always_inline]] inline vec mulhi16(vec a, vec b) {
    // The 32-bit products, then the high half of each.
    const vec lo = wasm_i32x4_extmul_low_i16x8(a, b), hi = wasm_i32x4_extmul_high_i16x8(a, b);
    // On little-endian lanes, each 32-bit product's high 16 bits sit in its odd 16-bit lane.
    // Indices 1..7 pick them from lo, and 9..15 from hi.
    return wasm_i16x8_shuffle(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
}
template <int N>
[[gnu::always_inline]] inline vec shr16(vec a) {
    // Logical shift, as on SSE2.
    return wasm_u16x8_shr(a, N);
}
[[gnu::always_inline]] inline vec splat16(int x) { return wasm_i16x8_splat(static_cast<std::int16_t>(x)); }
[[gnu::always_inline]] inline vec pair16(int lo, int hi) {
    // Multiplying a 16-bit value by 0x0001000100010001 copies it into four lanes: 0x00F0 gives
    // 0x00F000F000F000F0. Both values are truncated to 16 bits first.
    return wasm_i64x2_make(static_cast<std::int64_t>(0x0001000100010001ull * static_cast<std::uint16_t>(lo)),
                           static_cast<std::int64_t>(0x0001000100010001ull * static_cast<std::uint16_t>(hi)));
}
template <int Lane>
[[gnu::always_inline]] inline int lane16(vec a) {
    // Unsigned extraction: 0..65535.
    return wasm_u16x8_extract_lane(a, Lane);
}
// Indices 0-1 name a's 64-bit halves and 2-3 name b's.
[[gnu::always_inline]] inline vec low_halves(vec a, vec b) { return wasm_i64x2_shuffle(a, b, 0, 2); }
[[gnu::always_inline]] inline vec high_halves(vec a, vec b) { return wasm_i64x2_shuffle(a, b, 1, 3); }
[[gnu::always_inline]] inline vec high_down(vec a) {
    // Index 2 is the constant's lane 0, so the high half fills with zeros.
    return wasm_i64x2_shuffle(a, wasm_i64x2_const(0, 0), 1, 2);
}
[[gnu::always_inline]] inline vec or_(vec a, vec b) { return wasm_v128_or(a, b); }
// wasm_v128_bitselect takes its first operand where the mask is set, so a and b keep this layer's
// order.
[[gnu::always_inline]] inline vec select(vec mask, vec a, vec b) { return wasm_v128_bitselect(a, b, mask); }
[[gnu::always_inline]] inline vec splat32(std::uint32_t x) {
    return wasm_i32x4_splat(static_cast<std::int32_t>(x));
}
[[gnu::always_inline]] inline vec lanes32(std::int32_t a0, std::int32_t a1, std::int32_t a2,
                                          std::int32_t a3) {
    return wasm_i32x4_make(a0, a1, a2, a3);
}
[[gnu::always_inline]] inline vec eq32(vec a, vec b) { return wasm_i32x4_eq(a, b); }
[[gnu::always_inline]] inline std::uint32_t low32(vec a) {
    return static_cast<std::uint32_t>(wasm_i32x4_extract_lane(a, 0));
}
template <int N>
[[gnu::always_inline]] inline vec shl16(vec a) {
    return wasm_i16x8_shl(a, N);
}
[[gnu::always_inline]] inline vec add32(vec a, vec b) { return wasm_i32x4_add(a, b); }
[[gnu::always_inline]] inline vec sub32(vec a, vec b) { return wasm_i32x4_sub(a, b); }
template <int N>
[[gnu::always_inline]] inline vec shr32(vec a) {
    return wasm_u32x4_shr(a, N);
}
// A full 32-bit product, low 32 bits kept. This agrees with the SSE2 form for lanes of 0..32767.
[[gnu::always_inline]] inline vec mul32_small(vec a, vec b) { return wasm_i32x4_mul(a, b); }
[[gnu::always_inline]] inline vec and_(vec a, vec b) { return wasm_v128_and(a, b); }
[[gnu::always_inline]] inline vec gt32(vec a, vec b) { return wasm_i32x4_gt(a, b); }
// Native signed and unsigned 32-bit compares.
[[gnu::always_inline]] inline vec lt_u32(vec a, vec b) { return wasm_u32x4_lt(a, b); }
// True when each lane is nonzero. For masks of whole all-ones or all-zero lanes, this is the same
// as the SSE2 byte test.
[[gnu::always_inline]] inline bool all32(vec mask) { return wasm_i32x4_all_true(mask); }
// Indices 4-7 name b's lanes.
[[gnu::always_inline]] inline vec evens32(vec a, vec b) { return wasm_i32x4_shuffle(a, b, 0, 2, 4, 6); }
[[gnu::always_inline]] inline vec odds32(vec a, vec b) { return wasm_i32x4_shuffle(a, b, 1, 3, 5, 7); }
// Signed saturation to -32768..32767, as _mm_packs_epi32 does.
[[gnu::always_inline]] inline vec narrow32(vec a, vec b) { return wasm_i16x8_narrow_i32x4(a, b); }
// Indices 8-15 name b's lanes.
[[gnu::always_inline]] inline vec zip16_lo(vec a, vec b) {
    return wasm_i16x8_shuffle(a, b, 0, 8, 1, 9, 2, 10, 3, 11);
}
[[gnu::always_inline]] inline vec zip16_hi(vec a, vec b) {
    return wasm_i16x8_shuffle(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
[[gnu::always_inline]] inline vec zip32_lo(vec a, vec b) { return wasm_i32x4_shuffle(a, b, 0, 4, 1, 5); }
[[gnu::always_inline]] inline vec zip32_hi(vec a, vec b) { return wasm_i32x4_shuffle(a, b, 2, 6, 3, 7); }

#else

// Sixteen bytes in memory order (little-endian lanes, as the vector units see them).
struct vec {
    // A plain struct of bytes, so the loops below run on any compiler and give the vector units'
    // results lane by lane.
    std::uint8_t b[16];
};

namespace scalar {
// Assembles a lane from its two bytes, low byte first.
inline std::uint16_t get16(const vec &v, int i) {
    return static_cast<std::uint16_t>(v.b[2 * i] | v.b[2 * i + 1] << 8);
}
// Keeps the low 16 bits of x, which makes each16 wrap like the hardware.
inline void put16(vec &v, int i, unsigned x) {
    v.b[2 * i] = static_cast<std::uint8_t>(x);
    v.b[2 * i + 1] = static_cast<std::uint8_t>(x >> 8);
}
// memcpy reads a lane from the byte array with no alignment or aliasing rule broken.
inline std::uint32_t get32(const vec &v, int i) {
    std::uint32_t x;
    std::memcpy(&x, v.b + 4 * i, 4);
    return x;
}
inline void put32(vec &v, int i, std::uint32_t x) { std::memcpy(v.b + 4 * i, &x, 4); }
// Applies f to each pair of lanes. put16 truncates the result, so add16 of 0xFFFF and 2 gives
// 0x10001, stored as 1.
template <class F>
inline vec each16(const vec &a, const vec &b, F f) {
    vec r{};
    for (int i = 0; i < 8; ++i) put16(r, i, f(get16(a, i), get16(b, i)));
    return r;
}
// f works on std::uint32_t, so sums, differences and products wrap modulo 2^32 as on the vector
// units.
template <class F>
inline vec each32(const vec &a, const vec &b, F f) {
    vec r{};
    for (int i = 0; i < 4; ++i) put32(r, i, f(get32(a, i), get32(b, i)));
    return r;
}
}  // namespace scalar

inline vec zero() { return vec{}; }
// Two pixels in bytes 0-7; bytes 8-15 stay zero from the value-initialisation.
inline vec load2(const std::uint32_t *p) {
    vec r{};
    std::memcpy(r.b, p, 8);
    return r;
}
inline vec load4(const std::uint32_t *p) {
    // Not initialised, since memcpy overwrites all 16 bytes.
    vec r;
    std::memcpy(r.b, p, 16);
    return r;
}
inline void store4(std::uint32_t *p, vec v) { std::memcpy(p, v.b, 16); }
inline vec widen_lo(vec v) {
    vec r{};
    // Bytes 0-7 become lanes 0-7, each 0..255.
    for (int i = 0; i < 8; ++i) scalar::put16(r, i, v.b[i]);
    return r;
}
inline vec widen_hi(vec v) {
    vec r{};
    for (int i = 0; i < 8; ++i) scalar::put16(r, i, v.b[8 + i]);
    return r;
}
inline vec narrow(vec a, vec b) {
    vec r{};
    // A lane is read as signed, so 0x8000..0xFFFF count as negative and give 0. For example,
    // 0xFFFF is -1 and gives 0, and 300 gives 255.
    auto sat = [](std::uint16_t x) {
        const auto s = static_cast<std::int16_t>(x);
        return static_cast<std::uint8_t>(s < 0 ? 0 : s > 255 ? 255 : s);
    };
    // a's eight lanes fill bytes 0-7 and b's fill bytes 8-15.
    for (int i = 0; i < 8; ++i) r.b[i] = sat(scalar::get16(a, i)), r.b[8 + i] = sat(scalar::get16(b, i));
    return r;
}
inline vec add16(vec a, vec b) {
    return scalar::each16(a, b, [](unsigned x, unsigned y) { return x + y; });
}
// Unsigned arithmetic, truncated by put16: 0 - 1 gives 0xFFFF.
inline vec sub16(vec a, vec b) {
    return scalar::each16(a, b, [](unsigned x, unsigned y) { return x - y; });
}
// At most 65535 * 65535, which fits in 32 unsigned bits. The low 16 bits are kept.
inline vec mul16(vec a, vec b) {
    return scalar::each16(a, b, [](unsigned x, unsigned y) { return x * y; });
}
inline vec mulhi16(vec a, vec b) {
    return scalar::each16(a, b, [](unsigned x, unsigned y) {
        // The signed product fits in an int. The shift rounds toward minus infinity, so -1 * 1
        // gives -1, stored as 0xFFFF.
        const int product = static_cast<std::int16_t>(x) * static_cast<std::int16_t>(y);
        return static_cast<unsigned>(product >> 16);
    });
}
template <int N>
inline vec shr16(vec a) {
    // b is passed as a only to fit each16's shape and is ignored.
    return scalar::each16(a, a, [](unsigned x, unsigned) { return x >> N; });
}
inline vec splat16(int x) {
    vec r{};
    for (int i = 0; i < 8; ++i) scalar::put16(r, i, static_cast<unsigned>(x));
    return r;
}
inline vec pair16(int lo, int hi) {
    vec r{};
    // Lanes 0-3 take lo and lanes 4-7 take hi, each truncated to 16 bits by put16.
    for (int i = 0; i < 8; ++i) scalar::put16(r, i, static_cast<unsigned>(i < 4 ? lo : hi));
    return r;
}
template <int Lane>
inline int lane16(vec a) {
    return scalar::get16(a, Lane);
}
// Bytes 0-7 of a, then bytes 0-7 of b.
inline vec low_halves(vec a, vec b) {
    vec r;
    std::memcpy(r.b, a.b, 8);
    std::memcpy(r.b + 8, b.b, 8);
    return r;
}
inline vec high_halves(vec a, vec b) {
    vec r;
    std::memcpy(r.b, a.b + 8, 8);
    std::memcpy(r.b + 8, b.b + 8, 8);
    return r;
}
// Bytes 8-15 move down; the top half is zero from the value-initialisation.
inline vec high_down(vec a) {
    vec r{};
    std::memcpy(r.b, a.b + 8, 8);
    return r;
}
inline vec or_(vec a, vec b) {
    // a is a copy, so it is changed in place and returned.
    for (int i = 0; i < 16; ++i) a.b[i] |= b.b[i];
    return a;
}
inline vec select(vec mask, vec a, vec b) {
    vec r;
    for (int i = 0; i < 16; ++i)
        r.b[i] = static_cast<std::uint8_t>((mask.b[i] & a.b[i]) | (~mask.b[i] & b.b[i]));
    return r;
}
inline vec splat32(std::uint32_t x) {
    vec r;
    for (int i = 0; i < 4; ++i) scalar::put32(r, i, x);
    return r;
}
inline vec lanes32(std::int32_t a0, std::int32_t a1, std::int32_t a2, std::int32_t a3) {
    vec r;
    scalar::put32(r, 0, static_cast<std::uint32_t>(a0));
    scalar::put32(r, 1, static_cast<std::uint32_t>(a1));
    scalar::put32(r, 2, static_cast<std::uint32_t>(a2));
    scalar::put32(r, 3, static_cast<std::uint32_t>(a3));
    return r;
}
inline vec eq32(vec a, vec b) {
    vec r;
    // Each lane becomes all ones or all zeros, like the hardware compare.
    for (int i = 0; i < 4; ++i) scalar::put32(r, i, scalar::get32(a, i) == scalar::get32(b, i) ? ~0u : 0u);
    return r;
}
inline std::uint32_t low32(vec a) { return scalar::get32(a, 0); }
template <int N>
inline vec shl16(vec a) {
    return scalar::each16(a, a, [](unsigned x, unsigned) { return x << N; });
}
inline vec add32(vec a, vec b) {
    return scalar::each32(a, b, [](std::uint32_t x, std::uint32_t y) { return x + y; });
}
inline vec sub32(vec a, vec b) {
    return scalar::each32(a, b, [](std::uint32_t x, std::uint32_t y) { return x - y; });
}
template <int N>
inline vec shr32(vec a) {
    // Logical shift on unsigned lanes.
    return scalar::each32(a, a, [](std::uint32_t x, std::uint32_t) { return x >> N; });
}
inline vec mul32_small(vec a, vec b) {
    // Full 32-bit product, as in the WebAssembly form.
    return scalar::each32(a, b, [](std::uint32_t x, std::uint32_t y) { return x * y; });
}
inline vec and_(vec a, vec b) {
    for (int i = 0; i < 16; ++i) a.b[i] &= b.b[i];
    return a;
}
inline vec gt32(vec a, vec b) {
    return scalar::each32(a, b, [](std::uint32_t x, std::uint32_t y) {
        // Compared as signed; lt_u32 below compares the same bits as unsigned.
        return static_cast<std::int32_t>(x) > static_cast<std::int32_t>(y) ? ~0u : 0u;
    });
}
inline vec lt_u32(vec a, vec b) {
    return scalar::each32(a, b, [](std::uint32_t x, std::uint32_t y) { return x < y ? ~0u : 0u; });
}
inline bool all32(vec mask) {
    for (int i = 0; i < 4; ++i)
        if (scalar::get32(mask, i) != ~0u) return false;
    return true;
}
// Lanes 0 and 2 of a, then lanes 0 and 2 of b, assembled through lanes32.
inline vec evens32(vec a, vec b) {
    return lanes32(
        static_cast<std::int32_t>(scalar::get32(a, 0)), static_cast<std::int32_t>(scalar::get32(a, 2)),
        static_cast<std::int32_t>(scalar::get32(b, 0)), static_cast<std::int32_t>(scalar::get32(b, 2)));
}
inline vec odds32(vec a, vec b) {
    return lanes32(
        static_cast<std::int32_t>(scalar::get32(a, 1)), static_cast<std::int32_t>(scalar::get32(a, 3)),
        static_cast<std::int32_t>(scalar::get32(b, 1)), static_cast<std::int32_t>(scalar::get32(b, 3)));
}
inline vec narrow32(vec a, vec b) {
    vec r{};
    auto sat = [](std::uint32_t x) {
        const auto s = static_cast<std::int32_t>(x);
        // Saturates each 32-bit lane to -32768..32767. 40000 gives 32767, and -40000 gives -32768,
        // stored as 0x8000.
        return static_cast<unsigned>(s < -32768 ? -32768 : s > 32767 ? 32767 : s);
    };
    for (int i = 0; i < 4; ++i)
        scalar::put16(r, i, sat(scalar::get32(a, i))), scalar::put16(r, 4 + i, sat(scalar::get32(b, i)));
    return r;
}
// Interleaves lanes 0-3 of a and b into all eight lanes.
inline vec zip16_lo(vec a, vec b) {
    vec r{};
    for (int i = 0; i < 4; ++i)
        scalar::put16(r, 2 * i, scalar::get16(a, i)), scalar::put16(r, 2 * i + 1, scalar::get16(b, i));
    return r;
}
inline vec zip16_hi(vec a, vec b) {
    vec r{};
    for (int i = 0; i < 4; ++i)
        scalar::put16(r, 2 * i, scalar::get16(a, 4 + i)),
            scalar::put16(r, 2 * i + 1, scalar::get16(b, 4 + i));
    return r;
}
// Lanes 0-1 of a and b alternated; zip32_hi does the same for lanes 2-3.
inline vec zip32_lo(vec a, vec b) {
    vec r;
    for (int i = 0; i < 2; ++i)
        scalar::put32(r, 2 * i, scalar::get32(a, i)), scalar::put32(r, 2 * i + 1, scalar::get32(b, i));
    return r;
}
inline vec zip32_hi(vec a, vec b) {
    vec r;
    for (int i = 0; i < 2; ++i)
        scalar::put32(r, 2 * i, scalar::get32(a, 2 + i)),
            scalar::put32(r, 2 * i + 1, scalar::get32(b, 2 + i));
    return r;
}

#endif

// A group of pixels the spans take at once, whole groups loaded and stored, and the pairs of texels the
// bilinear spans sample, laid out as the spans lay out their pixels (simd8.h has the same for eight).
constexpr int group = 4;
// A group is one vector: four pixels, with no alignment required.
[[gnu::always_inline]] inline vec load_group(const std::uint32_t *p) { return load4(p); }
[[gnu::always_inline]] inline void store_group(std::uint32_t *p, vec v) { store4(p, v); }
// Pixel k's two texels at pairs[2k] and pairs[2k + 1]: pixels 0 and 1 in p01, 2 and 3 in p23.
[[gnu::always_inline]] inline void split_pairs(const std::uint32_t *pairs, vec &p01, vec &p23) {
    // Eight consecutive words: pixels 0 and 1 take words 0-3, and pixels 2 and 3 take words 4-7.
    p01 = load4(pairs);
    p23 = load4(pairs + 4);
}
// The same for the texels base[at[k]] and base[at[k] + 1].
[[gnu::always_inline]] inline void gather_pairs(const std::uint32_t *base, const std::uint32_t *at, vec &p01,
                                                vec &p23) {
    // Each load2 reads the texel at base + at[k] and the one after it, so both must be readable.
    // low_halves then puts pixel 0's pair in lanes 0-1 and pixel 1's pair in lanes 2-3.
    p01 = low_halves(load2(base + at[0]), load2(base + at[1]));
    p23 = low_halves(load2(base + at[2]), load2(base + at[3]));
}

}  // namespace platform::simd4
