// The GL renderer on the desktop: the OpenGL 3.3 core context asked of SDL, the presenter that shows the
// renderer's off-screen picture, and a hidden GL window for comparing and measuring renderers.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/gl/gl_renderer.h"
#include "platform/sdl/sdl_present.h"

namespace platform::sdl {

// What the environment asks of the renderer (SALTBURST_RENDERER): "software" for the software rasterizer,
// "gl" for GL without measuring it against the rasterizer, anything else (or nothing) to let the game
// choose.
enum class renderer_wish { choose, software, gl };
renderer_wish wished_renderer();

// Asks SDL for an OpenGL 3.3 core, double-buffered context in windows made from now on.
void request_gl_context();

// The name of the GL that the current context draws with (its GL_RENDERER), "" when there is none.
std::string current_gl_name();

// Makes a GL 3.3 context in the window (made with SDL_WINDOW_OPENGL), the GL renderer in it, and makes
// that renderer the active one for as long as the presenter lives. Returns null and fills `error`
// when the context or the renderer cannot be had.
std::unique_ptr<presenter> make_gl_presenter(SDL_Window *window, bool vsync, std::string &error);

// A hidden window (640 x 480 unless asked otherwise) with a GL 3.3 context and the GL renderer, made
// active while it lives.
class hidden_gl_screen {
  public:
    // Null with the reason in `error` when there is no display or no GL 3.3 to be had.
    static std::unique_ptr<hidden_gl_screen> open(std::string &error, int width = screen_width,
                                                  int height = screen_height);
    virtual ~hidden_gl_screen() = default;
    virtual gl::gl_renderer &renderer() = 0;
    // Presents the picture into the hidden window and swaps its buffers.
    virtual void swap() = 0;
    // Makes its context current again (after another context was used on this thread).
    virtual void make_current() = 0;
};

}  // namespace platform::sdl
