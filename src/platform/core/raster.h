// The software rasterizer: pictures and rectangles turned, scaled, tinted and blended into the frame buffer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/core.h"

namespace platform {

struct coverage;

// A rectangle of 0xAARRGGBB texels: `stride` texels from one row to the next. `cover`, when given, must
// describe these very texels; it lets blended draws pass over the clear parts without sampling them.
struct texture_view {
    const std::uint32_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;
    const coverage *cover = nullptr;
};

// Where a picture can show. Sample position (ci, cj) stands for the texel (ci, cj) when sampling nearest
// and for the 2x2 texels from (ci - 1, cj - 1) when sampling bilinearly, so positions run over
// [0, width] x [0, height], a clear surround counting as clear. `seen` marks each position where a
// sample may have alpha above zero; the reach map says how far the nearest such position is, so that a
// turned span can cross a clear stretch in one step.
struct coverage {
    int stride = 0;                  // width + 1: positions from one row of `seen` to the next
    std::vector<std::uint8_t> seen;  // (width + 1) * (height + 1), row after row: 1 where it may show

    // The least octagon around the positions that may show: the first and last column i, row j, i + j
    // and i - j among them. A turned span is cut to it before it looks at the maps, so the clear
    // stretches outside a picture's shape (a bubble's corners, most of a glint) cost nothing at all.
    struct octagon {
        int i_first = 0, i_last = -1, j_first = 0, j_last = -1;
        int sum_first = 0, sum_last = -1, diff_first = 0, diff_last = -1;
        bool empty() const { return i_last < i_first; }
    };
    octagon hull;

    // Laid out as `seen`: 0 where a position may show, else the least n such that a position n steps
    // away along both axes at most (max(|di|, |dj|) == n) may show, capped at 255. Worked out on the
    // first call, by the picture's first turned draw (most pictures are never drawn turned); like
    // every draw, from one thread at a time.
    const std::uint8_t *reach() const;

  private:
    mutable std::vector<std::uint8_t> reach_;
};
// The picture's coverage; empty (no map at all) when every position may show.
coverage make_coverage(const texture_view &pic);

// What the inner loops need from the draw state, worked out once per draw: the tint and alpha as
// lookup tables over a texel's 0..255 channels, and the turn and scale.
struct paint {
    int blend = blend_mask;
    std::array<std::uint8_t, 256> tint_r{}, tint_g{}, tint_b{};
    std::array<std::uint8_t, 256> alpha{};  // texel alpha times the current alpha, 0..255 (blending modes)
    // The alpha table as a sum four lanes work out at once, where one gives the very same table:
    // alpha[c] == (c * alpha_k + alpha_bias) >> 15 for every c when alpha_by_sum (alpha_k below 2^15).
    bool alpha_by_sum = false;
    int alpha_k = 0, alpha_bias = 0;
    std::array<bool, 256> mask_on{};  // texel alpha times the current alpha is at least 0.5 (mask)
    int mask_from = 256;              // the least texel alpha whose mask_on is set (256: none)
    bool transformed = false;         // scaled or rotated: filtered pictures are sampled bilinearly
    bool drawable = false;            // false for a state that can show nothing (zero scale, NaN)
    double cos_r = 1, sin_r = 0;
    double sx = 1, sy = 1;
};
paint make_paint(const draw_state &state);

// Draws the picture so that its point (handle_x, handle_y) lands on (x, y), turned and scaled about it.
// Filtered pictures are sampled bilinearly when the paint is transformed, texels outside the picture
// counting as `outside`; otherwise each pixel takes the texel its centre falls in. Blended and masked
// draws pass over the sample points the picture's coverage marks clear (when `outside` is clear too); the
// pixels are the same as without it.
void raster_picture(frame_buffer &fb, const texture_view &pic, bool filtered, std::uint32_t outside, double x,
                    double y, double handle_x, double handle_y, const paint &p);

// How many pixels bilinear draws (and unscaled, unturned alpha draws) take at once: 0 for the scalar
// loop, 4 for the four-lane vector loops (simd4.h: SSE2, WebAssembly SIMD128, or plain loops
// elsewhere), 8 for the eight-lane loops (simd8.h) where the processor runs AVX2. By default the widest
// there is; asking for more than there is gives the widest there is. The pixels are the same at every
// width: the scalar loop is the reference the tests compare with.
void set_raster_lanes(int lanes);
int raster_lanes();
// The widest raster_lanes() can be here: 8 or 4.
int widest_raster_lanes();

// Draws a rectangle of the tint colour with its top-left corner at (x, y), turned and scaled about it.
void raster_rect(frame_buffer &fb, double x, double y, double width, double height, const paint &p);

// The rows [first, end) of the frame a draw may touch (first == end: none).
struct row_range {
    int first = 0, end = 0;
};

// Readies a picture draw to be drawn later, a band of rows at a time and perhaps from another thread:
// the rows it may touch, with anything it will read that is worked out on first use (the reach map of a
// turned draw) worked out now. The arguments are raster_picture's.
row_range ready_picture(const frame_buffer &fb, const texture_view &pic, std::uint32_t outside, double x,
                        double y, double handle_x, double handle_y, const paint &p);
// The same for raster_rect.
row_range ready_rect(const frame_buffer &fb, double x, double y, double width, double height, const paint &p);

// While one lives, the draws this thread makes touch only rows [first, end) of the frame, and draw them
// on this thread alone. The pixels of those rows are those the whole draw gives them.
class row_window {
  public:
    row_window(int first, int end);
    ~row_window();
    row_window(const row_window &) = delete;
    row_window &operator=(const row_window &) = delete;

  private:
    row_range was_;
};

}  // namespace platform
