// What Windows asks of a windowed program: ending in its orderly way when the session ends (the window
// is told, not sent a signal), and printing to the console it was started from.
#pragma once

#include <SDL.h>

#include <functional>

namespace platform::sdl {

// Sets what runs when the session ends while the game's window is watched.
void set_session_end(std::function<void()> end);
// Starts watching the window for the end of the session; does nothing elsewhere than on Windows.
void watch_session(SDL_Window *window);
// Stops watching; call before the window is destroyed.
void unwatch_session();
// True once the system has said that the session ends: there is no time left to wait for anything.
bool session_ending();

// Makes the standard streams that lead nowhere print to the console of the parent process, if it has
// one; does nothing elsewhere than on Windows.
void attach_parent_console();

}  // namespace platform::sdl
