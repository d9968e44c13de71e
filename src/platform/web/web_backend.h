// The browser backend (WebAssembly): installed by the page's main() in place of the desktop's.
#pragma once

namespace platform {

// stepped: the page's animation frames drive the game's main routine one step at a time (start-up,
// each splash frame, each frame of the loop, shutdown), and nothing blocks. Otherwise the routine runs
// as written and each frame's wait hands control back to the browser (Asyncify).
void install_web_backend(bool stepped);

// For the stepped main routine, called from each animation frame: whether this one is the next game
// frame's (60 a second on any display, no catch-up), the end of that frame's work, and the time the
// game asked to wait during it (delay() does not block there).
bool frame_due(double time);
void frame_done();
double take_owed_delay_ms();

}  // namespace platform
