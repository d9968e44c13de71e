// Showing the finished picture (drawn at the drawing scale) in the desktop window, letterboxed; one way of
// doing it behind a small interface so that another renderer can take its place.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/core/core.h"

namespace platform::sdl {

class presenter {
  public:
    virtual ~presenter() = default;
    // Gets the frame ready to show, scaled into the letterbox of the window's drawable area with black
    // bars around it, and waits until it is drawn: all the work whose length varies from frame to frame.
    virtual void prepare(const frame_buffer &frame) = 0;
    // Shows the frame prepared last (swaps the buffers).
    virtual void swap() = 0;
    void show(const frame_buffer &frame) {
        prepare(frame);
        swap();
    }
    // True while presenting waits for the display's vertical blank.
    virtual bool synced() const = 0;
    // Stops waiting for the vertical blank (when it turns out not to pace the frames).
    virtual void stop_sync() = 0;
};

// Presents through an SDL renderer and a streaming texture of the frame's size. Returns null and fills
// `error` when no renderer can be had for the window.
std::unique_ptr<presenter> make_texture_presenter(SDL_Window *window, bool vsync, std::string &error);

// Presents through the window's own surface, without any GL: the frame copied into the letterbox where it
// is the letterbox's size, else stretched into it with bilinear filtering, on the CPU. The display server
// takes the pixels from there (shared memory under X11). Never synced. Returns null and fills `error`
// when the window has no surface.
std::unique_ptr<presenter> make_surface_presenter(SDL_Window *window, std::string &error);

}  // namespace platform::sdl
