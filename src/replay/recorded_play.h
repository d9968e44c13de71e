// The real program's side of recordings: every game recorded and kept in the player's folder as it
// ends, and a recording file watched in the game's window.
#pragma once

#include <functional>
#include <string>

#include "replay/recorder.h"

namespace replay {

// Records each game of the frame loop and keeps its recording in the player's replay folder as soon
// as the game ends (never during play). For a frame loop driven one step at a time.
class game_recorder {
  public:
    void loop_begins() { recorder_.loop_begins(); }
    // True when a game ended with this frame and its recording was kept.
    bool frame_done(bool going);
    // The session ends in the middle of a frame: the game in progress is kept as far as it is proved.
    void session_ends();

  private:
    recorder recorder_;
};

// The game's main routine (start-up, the frame loop, shutdown, end_program) with every game recorded;
// `kept` is told of each recording kept. `when_session_ends`, where given, is handed what to do when the
// system's session ends (log-off, shut-down) in the middle of a frame: keep the game in progress, then
// shut down and end the program from where the game stands.
int recorded_game_main(const std::function<void()> &kept = {},
                       const std::function<void(std::function<void()>)> &when_session_ends = {});

// Shows the recording in the file on the installed backend until it ends or the viewer leaves, then
// ends the program. A file that cannot be played is refused on standard error: exit code 2.
int watch_main(const std::string &host_path);

}  // namespace replay
