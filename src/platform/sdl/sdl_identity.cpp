// The window's class and icon, as the desktop entry and the application icon give them.
#include "platform/sdl/sdl_identity.h"

#include <memory>
#include <span>
#include <string>

#include "platform/core/png_codec.h"

// The application icon's PNG, compiled into the executable (cmake/embed.cmake).
extern "C" const unsigned char window_icon_png_start[];
extern "C" const unsigned char window_icon_png_end[];

namespace platform::sdl {

void name_the_windows() {
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", desktop_id, 0);
    SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", desktop_id, 0);
}

void give_window_icon([[maybe_unused]] SDL_Window *window) {
#if !defined(_WIN32)
    decoded_png icon;
    std::string error;
    if (!decode_png(std::span(window_icon_png_start, window_icon_png_end), icon, error)) return;
    struct surface_deleter {
        void operator()(SDL_Surface *s) const { SDL_FreeSurface(s); }
    };
    const std::unique_ptr<SDL_Surface, surface_deleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
        icon.pixels.data(), icon.width, icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_ARGB8888));
    if (surface) SDL_SetWindowIcon(window, surface.get());
#endif
}

}  // namespace platform::sdl
