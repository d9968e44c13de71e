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

    // The session is ending (log-off, shut-down) in the middle of a frame, with no time to come back to
    // the frame loop: the game in progress ends as it stood at its last check value, the frames since
    // being ones that nothing would prove. A game not yet a check long is let go.
    void session_ends();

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
    int checked_frame_ = 0;           // the frame of the game's last check value so far
    std::int32_t checked_score_ = 0;  // and the score then
    std::optional<recording> finished_;
};

// The game's date now, in seconds since 1970.
std::int64_t now_seconds();

}  // namespace replay
