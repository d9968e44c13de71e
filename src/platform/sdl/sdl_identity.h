// How the desktop knows the game's window: its class, which names the desktop entry, and its icon.
#pragma once

#include <SDL.h>

namespace platform::sdl {

// The desktop entry's id, which the window's class (X11) and application id (Wayland) carry, so that
// docks show the entry's name and icon for the window. Call before the video subsystem starts; a class
// set in the environment (SDL_VIDEO_X11_WMCLASS, SDL_VIDEO_WAYLAND_WMCLASS) wins.
constexpr const char *desktop_id = "com.brinelark.Saltburst";
void name_the_windows();

// Gives the window the game's icon where the desktop takes it from the window (X11). Windows takes the
// executable's own icon, in every size it carries.
void give_window_icon(SDL_Window *window);

}  // namespace platform::sdl
