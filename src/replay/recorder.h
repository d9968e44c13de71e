// Recording every game: watches the frame loop from outside the game, takes a snapshot when a game
// starts, tapes the input frame by frame with a check value every 60 frames, and hands the recording
// over when the game ends.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "replay/replay_file.h"
#include "replay/state_line.h"

namespace replay {

class recorder {
  public:
    recorder() = default;
    recorder(const recorder &) = delete;
    recorder &operator=(const recorder &) = delete;
    ~recorder();

    // When the frame loop begins, after start-up.
    void loop_begins();
    // After each pass of the frame loop; `going` false for the pass whose exit test held. A game starts
    // in the pass that leaves the title menu for play, and ends in the one that shows the game over,
    // goes back to the title menu, or ends the loop.
    void frame_done(bool going);

    bool in_game() const { return on_; }
    // The recording of the game that ended last, once.
    std::optional<recording> take_finished();

  private:
    void begin();
    void end(game_end how);

    state_printer printer_;
    std::vector<platform::audio_record> audio_;
    screen last_state_ = screen::start_up;
    bool on_ = false;
    recording current_;
    std::optional<recording> finished_;
};

// The game's date now, in seconds since 1970.
std::int64_t now_seconds();

}  // namespace replay
