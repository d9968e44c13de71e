// The browser backend (WebAssembly): installed by the page's main() in place of the desktop's.
#pragma once

namespace platform {

// stepped: the page's animation frames drive the game's main routine one step at a time (start-up,
// each splash frame, each frame of the loop, shutdown), and nothing blocks. Otherwise the routine runs
// as written and each frame's wait hands control back to the browser (Asyncify).
void install_web_backend(bool stepped);

// For the stepped main routine, called from each animation frame: whether this one is the next game
// frame's (60 a second on any display, no catch-up; if so the page's input is taken in for it), the end
// of that frame's work, and the time the game asked to wait during it (delay() does not block there).
bool frame_due(double time);
void frame_done();
double take_owed_delay_ms();

// The mixer keeps sounding on animation frames the game does not run (a delay it asked for, a wait for
// a file): the page's audio queue is topped up from it.
void top_up_audio();

// The title menu can start the play track, which the page fetches after the game's first frame: whether
// it has arrived (if not, the page says it is loading), and, for the Asyncify loop, a wait until it has.
bool play_track_ready();
void wait_for_play_track();

// Takes in what the page has queued and drops its presses (keys, mouse and joystick buttons), keeping
// where the pointer is and what is held: for a screen that opens after a wait, which the player's clicks
// during the wait must not act on.
void discard_presses();

// The page's best scores are kept in the browser's storage at once: after the game has written them
// while the page is hidden or closing.
void sync_saves();

// The game's replay folder changed (a recording kept, older ones removed): the page keeps it in the
// browser's storage.
void keep_replays();

}  // namespace platform
