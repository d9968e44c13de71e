// The desktop backend: an SDL window shown full-screen or in a window, letterboxed, its events, the
// pads, the audio device; and where the desktop game finds and keeps its files.
#pragma once

#include <filesystem>
#include <functional>

namespace platform {

// Installs the SDL backend as the active one.
void install_sdl_backend();

// Decides once, at start-up, where the game's data files are read and written: the working directory's
// data folder when it holds the sounds and can be written (a source tree); otherwise the installed data
// folder found beside the executable (or `checkout_data`, relative to it, in a build tree) and the
// player's own folder under the XDG data home.
void place_desktop_files(const std::filesystem::path &checkout_data = {});

// What runs when the system ends the session (log-off, shut-down) while the game runs, from within the
// event pump: the system ends the process soon after, so the game cannot go back to its frame loop. Only
// Windows tells a windowed program so; elsewhere the end signals serve.
void when_session_ends(std::function<void()> end);

// Lets a program without a console of its own (the Windows game) print to the one it was started from.
void attach_console();

}  // namespace platform
