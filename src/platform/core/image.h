// The image store: every loaded or created picture, its frames, flags and handle, by its small id.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/raster.h"

namespace platform {

struct image_rec {
    // The size of a frame in texels, as `pixels` holds it: the logical size times `scale`, rounded up.
    int width = 0;
    int height = 0;
    int frames = 0;
    int flags = 0;
    // The size the game knows, in pixels of the 640 x 480 screen; the handle is in the same units.
    int logical_width = 0;
    int logical_height = 0;
    float handle_x = 0;
    float handle_y = 0;
    // Texels per logical pixel: the drawing scale the picture was made for (1 for the reference picture).
    double scale = 1;
    // For a picture loaded from a file: its name, and the size of the copy its texels were made from (1
    // its own, 2 or 4 a copy drawn at that many times the size). Empty for a picture made blank.
    std::string path;
    int drawn_from = 1;
    // 0xAARRGGBB, the frames one after another. Whoever changes a frame's texels goes through
    // frame_pixels (or calls pixels_changed), so that its coverage is worked out again.
    texel_buffer pixels;

    bool has_frame(int frame) const { return frame >= 0 && frame < frames; }
    std::uint32_t *frame_pixels(int frame) {
        pixels_changed(frame);
        return pixels.data() + static_cast<std::size_t>(frame) * width * height;
    }
    // The frame's texels, with their coverage when asked for (worked out on the first such view after a
    // change; only the software rasterizer reads it).
    texture_view frame_view(int frame, bool with_cover = false) const;
    // Drops the frame's coverage (every frame's for -1).
    void pixels_changed(int frame = -1);

  private:
    // One frame's coverage and the texels it was worked out from.
    struct cached_cover {
        bool built = false;
        const std::uint32_t *texels = nullptr;
        int width = 0, height = 0;
        coverage cover;
    };
    mutable std::vector<cached_cover> covers_;
};

// Takes the record and returns its new id; ids count up from 1 and are never given out twice.
std::int32_t add_image(image_rec rec);
image_rec *find_image(std::int32_t id);  // null for 0 or an unknown id
std::size_t image_count();               // the ids given out so far, let go or not
// Forgets one image; its id is not given out again.
void remove_image(std::int32_t id);
// Forgets every image; ids start again from 1.
void reset_images();

}  // namespace platform
