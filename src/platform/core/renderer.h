// The renderer behind the drawing operations: what each draw hands on, the software renderer that fills
// the back buffer, and the choice of the active one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/font.h"
#include "platform/core/raster.h"

namespace platform {

// A rectangle of the target's pixels.
struct screen_rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Paints the screen, in the target's pixels: the core has multiplied every logical position and size by
// the drawing scale, and handles and glyph offsets are in the texels of the picture drawn. The core keeps the
// draw state, the image store, the fonts and the draw log; a renderer only turns each draw into pixels and
// reads pixels back.
class renderer {
  public:
    virtual ~renderer() = default;
    // Fills the whole screen with opaque black.
    virtual void clear() = 0;
    // Frame `frame` of image `image` (whose pixels are `pic`) with its point (handle_x, handle_y) on
    // (x, y), turned and scaled about it. Filtered pictures are sampled bilinearly when turned or
    // scaled, texels outside the picture counting as transparent black.
    virtual void picture(std::int32_t image, int frame, const texture_view &pic, bool filtered, double x,
                         double y, double handle_x, double handle_y, const draw_state &state) = 0;
    // A rectangle of the tint colour with its top-left corner at (x, y), turned and scaled about it.
    virtual void rect(double x, double y, double width, double height, const draw_state &state) = 0;
    // The glyphs of a text in font `font_id`, laid out from its top-left corner (x, y), which the whole
    // line turns and scales about; sampled bilinearly when turned or scaled, clear white outside.
    virtual void text(std::int32_t font_id, std::span<const placed_glyph> glyphs, double x, double y,
                      const draw_state &state) = 0;
    // Copies the screen's pixels of the given rectangle (wholly on the screen) into `out`, row after
    // row, as 0xFFRRGGBB: everything drawn so far counts.
    virtual void read(int x, int y, int width, int height, std::uint32_t *out) = 0;
    // Copies the screen's pixels of `from` into frame `frame` of image `image` in the renderer's own copy
    // of it, from its first texel on: black where the rectangle leaves the screen and in the texels beyond
    // the rectangle's size, and, when `masked`, pure black clear and everything else opaque. True when the
    // renderer did so (a GPU copy): the core's texels of that frame are then stale and are taken back with
    // take_grab only when something reads them. False (the default): the core grabs through read().
    virtual bool grab(std::int32_t /*image*/, int /*frame*/, const screen_rect & /*from*/, bool /*masked*/) {
        return false;
    }
    // The texels of a frame this renderer grabbed, as the core's grab would have made them, row after row.
    virtual void take_grab(std::int32_t /*image*/, int /*frame*/, std::uint32_t * /*out*/) {}
    // The pixels of an image changed in the store: a renderer that keeps a copy must take them again.
    virtual void image_changed(std::int32_t image) = 0;
    // An image was let go: a renderer that keeps a copy drops it.
    virtual void image_removed(std::int32_t /*image*/) {}
    // A picture was just added to the store, loaded or (`blank`) made blank: a renderer that keeps copies
    // may take one now, at load time, rather than in the first frame that draws or grabs it. Only `blank`
    // says the texels are all clear; a loaded picture's flags may mark it writable too.
    virtual void image_added(std::int32_t /*image*/, bool /*blank*/) {}
    // Every image and font is being forgotten; ids will be given out again from 1.
    virtual void forget_images() = 0;
    // True when the pictures handed to picture() should carry their coverage (worked out and kept in the
    // store, a byte a texel, so only for a renderer that reads it).
    virtual bool reads_coverage() const { return false; }
};

// Counts the resets of the image store (reset_draw). A renderer that keeps copies of images by id drops
// them when the count moves, even if it was not the active renderer at the reset.
std::uint64_t image_store_resets();

// Draws into back_buffer() with the software rasterizer.
renderer &software_renderer();
// How the software renderer draws, for comparison: it holds a frame's draws and draws them in bands of
// about `band_bytes` bytes of the frame (0: its own choice), or (`hold` false) draws each as it comes.
void set_software_drawing(bool hold, std::size_t band_bytes = 0);

// The renderer the drawing operations use: the one given to use_renderer, else the software one.
renderer &active_renderer();
// Makes `r` the active renderer (null: the software one). The caller keeps it alive while it is active
// and gives it up (use_renderer(nullptr)) before destroying it. reset_draw goes back to the software
// renderer.
void use_renderer(renderer *r);

}  // namespace platform
