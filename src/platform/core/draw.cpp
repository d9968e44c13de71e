// The drawing operations: the persistent draw state, images and fonts by handle, grabbing from the screen,
// the draw log, and every draw handed to the active renderer (the software rasterizer unless one is given).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "platform/core/core.h"
#include "platform/core/font.h"
#include "platform/core/host_files.h"
#include "platform/core/image.h"
#include "platform/core/picture_scale.h"
#include "platform/core/png_codec.h"
#include "platform/core/raster.h"
#include "platform/core/raster_bands.h"
#include "platform/core/renderer.h"

namespace platform {
namespace {

// The largest image create_image makes, in pixels over all its frames (256 MiB).
constexpr std::int64_t max_image_pixels = std::int64_t{1} << 26;

struct draw_globals {
    draw_state state;
    std::int32_t font = 0;
    int auto_flags = 0;
    bool auto_mid_handle = false;
    bool nothing_drawn = false;   // draw_nothing: a text is not even laid out
    double scale = 1;             // the drawing scale: pixels drawn per logical pixel
    bool copies_awaited = false;  // the pictures' larger copies are to come (await_scaled_copies)
};

// While the larger copies are awaited: the draws since the last clear, with what it takes to draw each
// again (a loaded picture's name, flags and handle, the font), and the grabs made from such draws only,
// so that the pictures cut from a sheet can be cut again once the copies are here.
struct kept_draw {
    draw_record draw;
    std::int32_t font = 0;
    std::string path;
    int flags = 0;
    float handle_x = 0, handle_y = 0;
};
struct kept_cut {
    std::int32_t image = 0;
    int frame = 0, x = 0, y = 0;
    std::vector<kept_draw> draws;
};
struct awaited_copies {
    std::vector<kept_draw> since_clear;
    bool remakeable = true;  // every picture drawn since the last clear was loaded from a file
    std::vector<kept_cut> cuts;
};
awaited_copies &awaited() {
    static awaited_copies a;
    return a;
}

// What is left to make again once the copies can be read: the loaded pictures by id, then the cuts.
struct remaking {
    std::vector<std::int32_t> loaded;
    std::vector<kept_cut> cuts;
};
remaking &left_to_remake() {
    static remaking r;
    return r;
}

draw_globals &globals() {
    static draw_globals g;
    return g;
}

void keep_draw(const draw_record &r);

void log_draw(draw_op op, std::int32_t img, int frame, float x, float y, float w, float h,
              std::string_view text = {}) {
    const bool keep = globals().copies_awaited;
    if (!logging() && !keep) return;
    const draw_state &s = globals().state;
    draw_record r;
    r.op = op;
    r.image = img;
    r.frame = frame;
    r.x = x, r.y = y, r.w = w, r.h = h;
    r.blend = s.blend;
    r.r = s.r, r.g = s.g, r.b = s.b;
    r.alpha = s.alpha, r.rotation = s.rotation, r.sx = s.sx, r.sy = s.sy;
    r.text = text;
    if (keep) keep_draw(r);
    if (logging()) draw_log().push_back(std::move(r));
}

void keep_draw(const draw_record &r) {
    awaited_copies &a = awaited();
    if (r.op == draw_op::clear) {
        a.since_clear.clear();
        a.remakeable = true;
        return;
    }
    kept_draw k;
    k.draw = r;
    k.font = globals().font;
    if (r.op == draw_op::image) {
        const image_rec *rec = find_image(r.image);
        if (!rec || rec->path.empty()) a.remakeable = false;
        if (rec)
            k.path = rec->path, k.flags = rec->flags, k.handle_x = rec->handle_x, k.handle_y = rec->handle_y;
    }
    a.since_clear.push_back(std::move(k));
}

// The file's bytes from the embedded store, else from the working directory; empty when neither has it.
std::vector<unsigned char> read_asset(std::string_view name) {
    std::span<const unsigned char> embedded = embedded_file(name);
    if (!embedded.empty()) return {embedded.begin(), embedded.end()};
    std::ifstream in(host::to_path(host_path(name)), std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int resolve_flags(int flags) { return flags == image_default_flags ? globals().auto_flags : flags; }

void apply_auto_handle(image_rec &rec) {
    if (globals().auto_mid_handle) {
        rec.handle_x = static_cast<float>(rec.logical_width) * 0.5f;
        rec.handle_y = static_cast<float>(rec.logical_height) * 0.5f;
    }
}

// A new record of logical_width x logical_height pixels and `frames` frames at the drawing scale; its
// texels are left to the caller.
image_rec sized_record(int logical_width, int logical_height, int frames, int flags) {
    image_rec rec;
    rec.logical_width = logical_width;
    rec.logical_height = logical_height;
    rec.scale = globals().scale;
    rec.width = texels_for(logical_width, rec.scale);
    rec.height = texels_for(logical_height, rec.scale);
    rec.frames = frames;
    rec.flags = flags;
    return rec;
}

// Masked: exactly black becomes transparent, every other colour opaque.
std::uint32_t masked(std::uint32_t argb) {
    const std::uint32_t rgb = argb & 0xFFFFFFu;
    return rgb == 0 ? 0u : 0xFF000000u | rgb;
}

// Decodes the picture file; false with the reason in `error`.
bool read_picture(std::string_view name, decoded_png &png, std::string &error) {
    const std::vector<unsigned char> bytes = read_asset(name);
    if (bytes.empty()) {
        error = "no such file";
        return false;
    }
    if (!decode_png(bytes, png, error)) {
        if (error.empty()) error = "damaged file";
        return false;
    }
    return true;
}

// The texels of a loaded picture for its record's scale. At scale 1 the file's own; above it, those of
// the copy drawn at 2 or 4 times the size that is the smallest at least the scale (the largest where none
// is), remade at the scale unless it is that scale already. A copy that is missing, damaged or not of the
// size it must be gives way to the next, and at last to the picture itself, with one line said.
texel_buffer texels_at_scale(std::string_view path, decoded_png picture, const image_rec &rec, int &from) {
    const bool mask = (rec.flags & image_masked) != 0;
    decoded_png source;
    from = 1;
    std::string failed;
    // While the copies are awaited, the picture itself, without a word.
    if (rec.scale != 1 && !globals().copies_awaited) {
        const bool fine = rec.scale <= 2;
        for (const int times : {fine ? 2 : 4, fine ? 4 : 2}) {
            const std::string name = scaled_picture_name(path, times);
            decoded_png copy;
            std::string error;
            if (read_picture(name, copy, error) &&
                (copy.width != times * picture.width || copy.height != times * picture.height))
                error = std::to_string(copy.width) + " x " + std::to_string(copy.height) + " pixels, not " +
                        std::to_string(times) + " times the picture's size";
            if (error.empty()) {
                source = std::move(copy);
                from = times;
                break;
            }
            if (failed.empty()) failed = name + ": " + error;
        }
    }
    if (from == 1) source = std::move(picture);
    if (!failed.empty())
        std::fprintf(stderr, "saltburst: cannot load picture %s; drawing from %s\n", failed.c_str(),
                     from == 1 ? std::string(path).c_str() : scaled_picture_name(path, from).c_str());
    if (mask)
        for (std::uint32_t &px : source.pixels) px = masked(px);
    if (from == rec.scale) return std::move(source.pixels);
    return rescale_picture(source.pixels.data(), source.width, source.height, from, rec.scale, rec.width,
                           rec.height);
}

// The first pixel of the target whose centre lies at or after logical position v (far off the target
// either way is held at a billion pixels).
int first_pixel(double v, double scale) {
    return static_cast<int>(std::ceil(std::clamp(v * scale, -0x1p30, 0x1p30) - 0.5));
}

// The target's pixels a grab at logical (x, y) takes for a frame of the record: those whose centres lie
// in the logical rectangle the picture covers there, at most as many as the frame has texels. At scale
// 1 the rectangle itself; at a scale that puts the rectangle's edges between pixels, the pixels that
// stand for its inside, and not those that stand for what lies beside it.
screen_rect grab_rect(const image_rec &rec, int x, int y) {
    const double scale = globals().scale;
    screen_rect r;
    r.x = first_pixel(x, scale);
    r.y = first_pixel(y, scale);
    r.width = std::clamp(first_pixel(static_cast<double>(x) + rec.logical_width, scale) - r.x, 0, rec.width);
    r.height =
        std::clamp(first_pixel(static_cast<double>(y) + rec.logical_height, scale) - r.y, 0, rec.height);
    return r;
}

// The draw state for a picture whose texels were made at `texel_scale` texels per logical pixel: as the
// game set it, stretched by the drawing scale over that when the two differ.
draw_state state_for_texels(double texel_scale) {
    draw_state s = globals().state;
    if (texel_scale != globals().scale) {
        const double stretch = globals().scale / texel_scale;
        s.sx = static_cast<float>(s.sx * stretch);
        s.sy = static_cast<float>(s.sy * stretch);
    }
    return s;
}

// The back buffer's pixels, and whether a clear of them is still owed: the software renderer puts a clear
// off until something touches the pixels, and drops it when the first draw is a solid picture over the
// whole screen (the game's background, every frame), which writes every pixel anyway.
frame_buffer &unsettled_buffer() {
    static frame_buffer fb;
    return fb;
}
bool clear_owed = false;

// The pixels, made (opaque black) when first needed at the target's size, and cleared when owed; the
// draws the software renderer holds are not drawn yet.
frame_buffer &cleared_buffer() {
    frame_buffer &fb = unsettled_buffer();
    const std::size_t size = static_cast<std::size_t>(fb.width) * fb.height;
    if (fb.pixels.size() != size) {
        fb.pixels.assign(size, 0xFF000000u);
        clear_owed = false;
    }
    if (std::exchange(clear_owed, false)) std::fill(fb.pixels.begin(), fb.pixels.end(), 0xFF000000u);
    return fb;
}

// Whether the draw writes every pixel of the screen: solid, unturned, unscaled, and over all of it.
bool covers_screen(const texture_view &pic, double x, double y, double handle_x, double handle_y,
                   const draw_state &state) {
    const frame_buffer &fb = unsettled_buffer();
    const double left = x - handle_x, top = y - handle_y;
    return state.blend == blend_solid && state.rotation == 0 && state.sx == 1 && state.sy == 1 && left <= 0 &&
           top <= 0 && left + pic.width >= fb.width && top + pic.height >= fb.height;
}

// About this many bytes of the frame are drawn at a time: a band of rows small enough to stay in the
// processor's cache from one draw to the next, with room for the texels the draws read.
constexpr std::size_t default_band_bytes = 256 * 1024;
std::size_t band_bytes = default_band_bytes;
bool holding = true;  // false: each draw is drawn as it comes
// Held draws are drawn once there are this many, whether or not anything reads the screen.
constexpr std::size_t most_held = 1024;

// Draws into the back buffer through the software rasterizer. A frame's draws are held and drawn
// together when something reads the pixels (the present, a grab, a read back), a band of rows at a time:
// each band stays in the cache through all the draws, where a draw at a time would stream the whole
// frame from memory and back for every large draw. Every row is worked out from its own position alone,
// so the pixels are the very same.
class software final : public renderer {
  public:
    void clear() override {
        // Everything held would be cleared away: none of it needs drawing.
        drop_held();
        clear_owed = true;
    }
    void picture(std::int32_t, int, const texture_view &pic, bool filtered, double x, double y,
                 double handle_x, double handle_y, const draw_state &state) override {
        if (pic.pixels && covers_screen(pic, x, y, handle_x, handle_y, state)) {
            // It writes every pixel from its own texels alone: neither the clear nor the draws before it
            // show.
            drop_held();
            clear_owed = false;
        }
        hold(pic, filtered, 0, x, y, handle_x, handle_y, make_paint(state), false);
    }
    void rect(double x, double y, double width, double height, const draw_state &state) override {
        hold({}, false, 0, x, y, width, height, make_paint(state), true);
    }
    void text(std::int32_t font_id, std::span<const placed_glyph> glyphs, double x, double y,
              const draw_state &state) override {
        // Each glyph is a picture whose handle is the text's top-left corner, so the whole line turns
        // and scales about that one point. Outside a glyph the coverage is clear white, so filtered
        // edges fade out instead of darkening. The atlas may move as the font's later texts add glyphs,
        // so a glyph is held by its place in the atlas and found again when drawn.
        paints_.push_back(make_paint(state));
        const std::uint32_t *atlas = font_atlas(font_id).pixels;
        for (const placed_glyph &g : glyphs)
            hold_painted(g.picture, font_id, g.picture.pixels - atlas, true, 0x00FFFFFFu, x, y, -g.x, -g.y,
                         false);
        settle_if_full();
    }
    void read(int x, int y, int width, int height, std::uint32_t *out) override {
        const frame_buffer &fb = settled();
        for (int j = 0; j < height; ++j) {
            const std::uint32_t *row = fb.pixels.data() + static_cast<std::size_t>(y + j) * fb.width + x;
            for (int i = 0; i < width; ++i) *out++ = 0xFF000000u | row[i];
        }
    }
    void image_changed(std::int32_t) override {}
    void forget_images() override {}
    bool reads_coverage() const override { return true; }

    // The back buffer with every held draw drawn.
    frame_buffer &settled() {
        frame_buffer &fb = cleared_buffer();
        if (held_.empty()) return fb;
        draw_held(fb);
        drop_held();
        return fb;
    }
    // Draws what is held, before a picture it reads changes or goes.
    void settle_held() {
        if (!held_.empty()) settled();
    }
    // Forgets the held draws undrawn: the frame they were for is gone.
    void drop_held() {
        held_.clear();
        paints_.clear();
    }

  private:
    struct held_draw {
        texture_view pic;         // none for a rectangle
        std::int32_t font = 0;    // a glyph: its texels are found again in this font's atlas, from
        std::ptrdiff_t from = 0;  // this texel of it on
        bool filtered = false, is_rect = false;
        std::uint32_t outside = 0;
        double x = 0, y = 0, a = 0, b = 0;  // the handle, or a rectangle's size
        std::size_t paint = 0;              // in paints_
        row_range rows;
    };

    void hold(const texture_view &pic, bool filtered, std::uint32_t outside, double x, double y, double a,
              double b, const paint &p, bool is_rect) {
        paints_.push_back(p);
        hold_painted(pic, 0, 0, filtered, outside, x, y, a, b, is_rect);
        settle_if_full();
    }
    // Holds a draw with the paint last added.
    void hold_painted(const texture_view &pic, std::int32_t font, std::ptrdiff_t from, bool filtered,
                      std::uint32_t outside, double x, double y, double a, double b, bool is_rect) {
        const frame_buffer &fb = unsettled_buffer();
        const paint &p = paints_.back();
        held_draw h{pic, font, from, filtered, is_rect, outside, x, y, a, b, paints_.size() - 1, {}};
        h.rows = is_rect ? ready_rect(fb, x, y, a, b, p) : ready_picture(fb, pic, outside, x, y, a, b, p);
        if (h.rows.first < h.rows.end) held_.push_back(h);
    }
    void settle_if_full() {
        if (!holding || held_.size() >= most_held) settled();
    }

    // Draws rows [first, end) of every held draw, a band at a time.
    void draw_band(frame_buffer &fb, int first, int end) {
        const int band_rows =
            static_cast<int>(std::max<std::size_t>(8, band_bytes / (4 * std::max(fb.width, 1))));
        for (int top = first; top < end; top += band_rows) {
            const int bottom = std::min(end, top + band_rows);
            const row_window window(top, bottom);
            for (const held_draw &h : held_) {
                if (h.rows.end <= top || h.rows.first >= bottom) continue;
                const paint &p = paints_[h.paint];
                if (h.is_rect) {
                    raster_rect(fb, h.x, h.y, h.a, h.b, p);
                    continue;
                }
                texture_view pic = h.pic;
                if (h.font != 0) pic.pixels = font_atlas(h.font).pixels + h.from;
                raster_picture(fb, pic, h.filtered, h.outside, h.x, h.y, h.a, h.b, p);
            }
        }
    }
    void draw_held(frame_buffer &fb) {
        int first = fb.height, end = 0;
        std::int64_t pixels = 0;
        for (const held_draw &h : held_) {
            first = std::min(first, h.rows.first);
            end = std::max(end, h.rows.end);
            pixels += static_cast<std::int64_t>(h.rows.end - h.rows.first) * fb.width;
        }
        struct job {
            software *self;
            frame_buffer *fb;
        } j{this, &fb};
        draw_rows(
            first, end, pixels,
            [](void *context, int first_row, int end_row) {
                auto *jj = static_cast<job *>(context);
                jj->self->draw_band(*jj->fb, first_row, end_row);
            },
            &j);
    }

    std::vector<held_draw> held_;
    std::vector<paint> paints_;
};

software &the_software_renderer() {
    static software r;
    return r;
}

// The back buffer with everything drawn into it so far.
frame_buffer &settled_buffer() { return the_software_renderer().settled(); }

renderer *chosen_renderer = nullptr;
std::uint64_t store_resets = 0;

// Frames grabbed by the active renderer into its own copy: the store's texels of these are stale until
// they are taken back.
struct held_frame {
    std::int32_t image;
    int frame;
};
std::vector<held_frame> &held_frames() {
    static std::vector<held_frame> held;
    return held;
}

// Takes the frames of `image` (every image for 0; every frame for -1) back from the renderer that
// grabbed them, so the store's texels are current.
void take_back(std::int32_t image, int frame = -1) {
    std::vector<held_frame> &held = held_frames();
    std::erase_if(held, [&](const held_frame &h) {
        if ((image != 0 && h.image != image) || (frame >= 0 && h.frame != frame)) return false;
        if (image_rec *rec = find_image(h.image); rec && rec->has_frame(h.frame))
            active_renderer().take_grab(h.image, h.frame, rec->frame_pixels(h.frame));
        return true;
    });
}

}  // namespace

renderer &software_renderer() { return the_software_renderer(); }

renderer &active_renderer() { return chosen_renderer ? *chosen_renderer : software_renderer(); }

void use_renderer(renderer *r) {
    // The software renderer's held draws are drawn before another takes over the screen.
    if (r != chosen_renderer && !chosen_renderer) the_software_renderer().settle_held();
    // Frames the outgoing renderer grabbed come back to the store before it goes.
    if (r != chosen_renderer) take_back(0);
    chosen_renderer = r;
}

std::uint64_t image_store_resets() { return store_resets; }

void redraw(const std::vector<draw_record> &log) {
    // The log holds the state of each draw, not the changes after the last one: put back what the caller
    // had, so the next draws (the game's own background, which sets only its blend) see no leftover.
    const drawing_picture was = drawing_now();
    for (const draw_record &d : log) {
        set_blend(d.blend);
        set_color(d.r, d.g, d.b);
        set_alpha(d.alpha);
        set_transform(d.rotation, d.sx, d.sy);
        switch (d.op) {
            case draw_op::image:
                draw_image(image{d.image}, d.x, d.y, d.frame);
                break;
            case draw_op::clear:
                clear_screen();
                break;
            case draw_op::rect:
                draw_rect(d.x, d.y, d.w, d.h);
                break;
            case draw_op::text:
                draw_text(d.text, d.x, d.y);
                break;
        }
    }
    restore_drawing(was);
}

drawing_picture drawing_now() { return {globals().state, globals().font}; }

void restore_drawing(const drawing_picture &p) {
    globals().state = p.state;
    globals().font = p.font;
}

namespace {

// Takes every draw and paints nothing.
class nothing final : public renderer {
  public:
    void clear() override {}
    void picture(std::int32_t, int, const texture_view &, bool, double, double, double, double,
                 const draw_state &) override {}
    void rect(double, double, double, double, const draw_state &) override {}
    void text(std::int32_t, std::span<const placed_glyph>, double, double, const draw_state &) override {}
    void read(int, int, int width, int height, std::uint32_t *out) override {
        std::fill(out, out + static_cast<std::ptrdiff_t>(width) * height, 0xFF000000u);
    }
    bool grab(std::int32_t, int, const screen_rect &, bool) override { return true; }
    void image_changed(std::int32_t) override {}
    void forget_images() override {}
};

}  // namespace

void draw_nothing() {
    static nothing n;
    use_renderer(&n);
    globals().nothing_drawn = true;
}

frame_buffer &back_buffer() { return settled_buffer(); }

void finish_drawing() { the_software_renderer().settle_held(); }

void set_software_drawing(bool hold, std::size_t bytes) {
    the_software_renderer().settle_held();
    holding = hold;
    band_bytes = bytes == 0 ? default_band_bytes : bytes;
}

const frame_buffer &shown_frame() { return chosen_renderer ? unsettled_buffer() : settled_buffer(); }

void set_draw_scale(double scale) {
    scale = std::isfinite(scale) ? std::clamp(scale, 1.0, max_draw_scale) : 1.0;
    globals().scale = scale;
    the_software_renderer().drop_held();
    clear_owed = false;
    frame_buffer &fb = unsettled_buffer();
    fb.width = texels_for(screen_width, scale);
    fb.height = texels_for(screen_height, scale);
    // Made when the software renderer first draws, so a renderer with a picture of its own costs none.
    fb.pixels.clear();
    fb.pixels.shrink_to_fit();
}

double draw_scale() { return globals().scale; }

void forget_pictures() {
    the_software_renderer().settle_held();  // they read the pictures about to go
    held_frames().clear();                  // every image is forgotten: nothing to take back
    active_renderer().forget_images();
    ++store_resets;
    reset_images();
    reset_fonts();
    const draw_globals kept = globals();
    globals() = draw_globals{};
    globals().scale = kept.scale;
    globals().copies_awaited = kept.copies_awaited;
    globals().nothing_drawn = kept.nothing_drawn;
}

void reset_draw() {
    the_software_renderer().drop_held();
    forget_pictures();
    use_renderer(nullptr);
    clear_owed = false;
    unsettled_buffer() = frame_buffer{};
    globals().scale = 1;
    globals().copies_awaited = false;
    globals().nothing_drawn = false;
    awaited() = {};
    left_to_remake() = {};
}

image_info describe_image(image img) {
    const image_rec *rec = find_image(img.id);
    if (!rec) return {};
    return {rec->logical_width, rec->logical_height, rec->frames, rec->handle_x, rec->handle_y, rec->flags};
}

std::uint32_t image_pixel(image img, int frame, int x, int y) {
    take_back(img.id, frame);
    const image_rec *rec = find_image(img.id);
    if (!rec || !rec->has_frame(frame) || x < 0 || y < 0 || x >= rec->width || y >= rec->height) return 0;
    return rec->frame_view(frame).pixels[static_cast<std::size_t>(y) * rec->width + x];
}

bool save_png(const frame_buffer &frame, const std::string &path) {
    std::string error;
    if (encode_png(frame, path, error)) return true;
    std::fprintf(stderr, "saltburst: cannot save picture %s: %s\n", path.c_str(), error.c_str());
    return false;
}

}  // namespace platform

using platform::globals;

void clear_screen() {
    platform::log_draw(platform::draw_op::clear, 0, 0, 0, 0, 0, 0);
    platform::active_renderer().clear();
}

void set_color(int r, int g, int b) {
    auto &s = globals().state;
    s.r = r, s.g = g, s.b = b;
}

void set_alpha(float alpha) { globals().state.alpha = alpha; }
void set_blend(int mode) { globals().state.blend = mode; }
void set_rotation(float degrees) { globals().state.rotation = degrees; }

void set_scale(float sx, float sy) {
    globals().state.sx = sx;
    globals().state.sy = sy;
}

void set_transform(float degrees, float sx, float sy) {
    set_rotation(degrees);
    set_scale(sx, sy);
}

// The renderer draws in the target's pixels: logical positions are multiplied by the drawing scale, and a
// picture's texels, made at `texel_scale` texels per logical pixel, take one pixel each unless the two
// scales differ.
void draw_image(image img, float x, float y, int frame) {
    platform::log_draw(platform::draw_op::image, img.id, frame, x, y, 0, 0);
    const platform::image_rec *rec = platform::find_image(img.id);
    if (!rec || !rec->has_frame(frame)) return;
    const double scale = globals().scale;
    platform::active_renderer().picture(
        img.id, frame, rec->frame_view(frame, platform::active_renderer().reads_coverage()),
        (rec->flags & image_filtered) != 0, x * scale, y * scale, rec->handle_x * rec->scale,
        rec->handle_y * rec->scale, platform::state_for_texels(rec->scale));
}

void draw_rect(float x, float y, float width, float height) {
    platform::log_draw(platform::draw_op::rect, 0, 0, x, y, width, height);
    const double scale = globals().scale;
    platform::active_renderer().rect(x * scale, y * scale, width * scale, height * scale, globals().state);
}

void draw_text(std::string_view text, float x, float y) {
    platform::log_draw(platform::draw_op::text, 0, 0, x, y, 0, 0, text);
    if (globals().nothing_drawn) return;
    const std::vector<platform::placed_glyph> glyphs = platform::layout_text(globals().font, text);
    if (glyphs.empty()) return;
    const double scale = globals().scale;
    platform::active_renderer().text(globals().font, glyphs, x * scale, y * scale,
                                     platform::state_for_texels(platform::font_scale(globals().font)));
}

int text_width(std::string_view text) { return platform::font_text_width(globals().font, text); }

image load_image(std::string_view path, int flags) {
    platform::decoded_png png;
    std::string error;
    if (!platform::read_picture(path, png, error)) {
        std::fprintf(stderr, "saltburst: cannot load picture %.*s: %s\n", static_cast<int>(path.size()),
                     path.data(), error.c_str());
        return image{0};
    }
    platform::image_rec rec =
        platform::sized_record(png.width, png.height, 1, platform::resolve_flags(flags));
    rec.path = path;
    rec.pixels = platform::texels_at_scale(path, std::move(png), rec, rec.drawn_from);
    platform::apply_auto_handle(rec);
    const std::int32_t id = platform::add_image(std::move(rec));
    platform::active_renderer().image_added(id, false);
    return image{id};
}

image create_image(int width, int height, int frames, int flags) {
    if (width <= 0 || height <= 0 || frames <= 0 ||
        std::int64_t{width} * height * frames > platform::max_image_pixels) {
        std::fprintf(stderr, "saltburst: cannot create a picture of %d x %d pixels and %d frames\n", width,
                     height, frames);
        return image{0};
    }
    platform::image_rec rec =
        platform::sized_record(width, height, frames, platform::resolve_flags(flags) | image_dynamic);
    if (std::int64_t{rec.width} * rec.height * frames > platform::max_image_pixels) {
        std::fprintf(stderr,
                     "saltburst: cannot create a picture of %d x %d pixels and %d frames at scale %g\n",
                     width, height, frames, rec.scale);
        return image{0};
    }
    rec.pixels.resize(static_cast<std::size_t>(rec.width) * rec.height * frames);  // clear, and untouched
    platform::apply_auto_handle(rec);
    const std::int32_t id = platform::add_image(std::move(rec));
    platform::active_renderer().image_added(id, true);
    return image{id};
}

void grab_image(image img, int x, int y, int frame) {
    // Held draws may read the frame about to change, and the screen is read anyway.
    platform::the_software_renderer().settle_held();
    platform::image_rec *rec = platform::find_image(img.id);
    if (!rec || !rec->has_frame(frame)) return;
    const bool mask = (rec->flags & image_masked) != 0;
    const platform::screen_rect grab = platform::grab_rect(*rec, x, y);
    // The GL renderer copies on the GPU; the store's texels follow only when something reads them (the
    // pause picture is grabbed and drawn every paused frame, and never read on the CPU there).
    if (platform::globals().copies_awaited) {
        platform::awaited_copies &a = platform::awaited();
        if (a.remakeable) a.cuts.push_back({img.id, frame, x, y, a.since_clear});
    }
    if (platform::active_renderer().grab(img.id, frame, grab, mask)) {
        auto &held = platform::held_frames();
        if (std::none_of(held.begin(), held.end(), [&](const platform::held_frame &h) {
                return h.image == img.id && h.frame == frame;
            }))
            held.push_back({img.id, frame});
        return;
    }
    // The store's copy is about to change and be taken whole by a renderer that keeps one: frames of
    // this image held elsewhere come back first.
    platform::take_back(img.id);
    std::uint32_t *dst = rec->frame_pixels(frame);
    // The part of the grab on the screen comes from the renderer; the rest is black.
    const std::int64_t x0 = std::max<std::int64_t>(grab.x, 0), y0 = std::max<std::int64_t>(grab.y, 0);
    const std::int64_t x1 = std::min<std::int64_t>(grab.x + grab.width, platform::back_buffer().width);
    const std::int64_t y1 = std::min<std::int64_t>(grab.y + grab.height, platform::back_buffer().height);
    std::vector<std::uint32_t> seen;
    if (x0 < x1 && y0 < y1) {
        seen.resize(static_cast<std::size_t>((x1 - x0) * (y1 - y0)));
        platform::active_renderer().read(static_cast<int>(x0), static_cast<int>(y0),
                                         static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), seen.data());
    }
    for (int j = 0; j < rec->height; ++j) {
        const std::int64_t sy = grab.y + j;
        for (int i = 0; i < rec->width; ++i) {
            const std::int64_t sx = grab.x + i;
            std::uint32_t rgb = 0;  // off the screen, or beyond the pixels the rectangle holds: black
            if (sx >= x0 && sy >= y0 && sx < x1 && sy < y1)
                rgb = seen[static_cast<std::size_t>((sy - y0) * (x1 - x0) + (sx - x0))] & 0xFFFFFFu;
            *dst++ = mask ? platform::masked(rgb) : 0xFF000000u | rgb;
        }
    }
    platform::active_renderer().image_changed(img.id);
}

void free_image(image img) {
    if (!platform::find_image(img.id)) return;
    platform::the_software_renderer().settle_held();
    std::erase_if(platform::held_frames(), [&](const platform::held_frame &h) { return h.image == img.id; });
    platform::active_renderer().image_removed(img.id);
    platform::remove_image(img.id);
}

void mid_handle_image(image img) {
    platform::image_rec *rec = platform::find_image(img.id);
    if (!rec) return;
    rec->handle_x = static_cast<float>(rec->logical_width) * 0.5f;
    rec->handle_y = static_cast<float>(rec->logical_height) * 0.5f;
}

void set_auto_mid_handle(bool on) { globals().auto_mid_handle = on; }
void set_auto_image_flags(int flags) { globals().auto_flags = flags; }

font load_image_font(std::string_view path, int size, int style) {
    const std::vector<unsigned char> bytes = platform::read_asset(path);
    std::string error;
    const std::int32_t id = platform::load_font(bytes, size, style, globals().scale, error);
    if (id == 0) {
        std::fprintf(stderr, "saltburst: cannot load font %.*s: %s\n", static_cast<int>(path.size()),
                     path.data(), error.c_str());
        return font{0};
    }
    // The printable ASCII glyphs are rendered now, at load, rather than in whichever frame first shows each
    // (FreeType takes tens of microseconds a glyph); any other is rendered when first needed.
    std::string printable;
    for (char c = ' '; c <= '~'; ++c) printable += c;
    platform::font_text_width(id, printable);
    return font{id};
}

void set_image_font(font f) { globals().font = f.id; }

namespace platform {

void await_scaled_copies() {
    globals().copies_awaited = true;
    awaited() = {};
}

namespace {

// A loaded picture made again from its copy, when it was made from its own pixels.
void remake_loaded(std::int32_t id) {
    image_rec *rec = find_image(id);
    if (!rec || rec->path.empty() || rec->drawn_from != 1) return;
    decoded_png png;
    std::string error;
    if (!read_picture(rec->path, png, error)) return;
    int from = 1;
    texel_buffer texels = texels_at_scale(rec->path, std::move(png), *rec, from);
    if (from == 1 || texels.size() != rec->pixels.size()) return;
    take_back(id);
    the_software_renderer().settle_held();
    rec->pixels = std::move(texels);
    rec->drawn_from = from;
    rec->pixels_changed();
    active_renderer().image_changed(id);
}

// The cuts made again, with the software rasterizer on the back buffer (the next frame clears it), the
// draw state and the renderer put back afterwards; a picture let go since is loaded again for the while,
// once.
void remake_cuts(const std::vector<kept_cut> &cuts) {
    renderer *was = chosen_renderer;
    use_renderer(nullptr);
    const draw_globals state_was = globals();
    const bool logging_was = logging();
    set_logging(false);
    std::map<std::pair<std::string, int>, image> loaded_again;  // by name and flags
    for (const kept_cut &cut : cuts) {
        if (!find_image(cut.image)) continue;
        clear_screen();
        for (const kept_draw &k : cut.draws) {
            draw_record d = k.draw;
            if (d.op == draw_op::image) {
                const image_rec *rec = find_image(d.image);
                if (!rec || rec->path != k.path) {
                    image &again = loaded_again[{k.path, k.flags}];
                    if (again.id == 0) again = load_image(k.path, k.flags);
                    if (image_rec *r = find_image(again.id))
                        r->handle_x = k.handle_x, r->handle_y = k.handle_y;
                    d.image = again.id;
                }
            }
            globals().font = k.font;
            redraw({d});
        }
        grab_image(image{cut.image}, cut.x, cut.y, cut.frame);
    }
    for (const auto &[key, img] : loaded_again) free_image(img);
    globals() = state_was;
    set_logging(logging_was);
    use_renderer(was);
}

}  // namespace

void scaled_copies_readable() {
    if (!std::exchange(globals().copies_awaited, false)) return;
    awaited_copies kept = std::exchange(awaited(), {});
    remaking &r = left_to_remake();
    r = {};
    if (globals().scale == 1) return;
    for (std::int32_t id = 1; id <= static_cast<std::int32_t>(image_count()); ++id) {
        const image_rec *rec = find_image(id);
        if (rec && !rec->path.empty() && rec->drawn_from == 1) r.loaded.push_back(id);
    }
    r.cuts = std::move(kept.cuts);
}

bool remake_step() {
    remaking &r = left_to_remake();
    if (!r.loaded.empty()) {
        const std::int32_t id = r.loaded.front();
        r.loaded.erase(r.loaded.begin());
        remake_loaded(id);
    } else if (!r.cuts.empty()) {
        remake_cuts(std::exchange(r.cuts, {}));
    }
    return !r.loaded.empty() || !r.cuts.empty();
}

void scaled_copies_arrived() {
    scaled_copies_readable();
    while (remake_step()) {
    }
}

}  // namespace platform
