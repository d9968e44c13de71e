// Playing a recording back: the game booted for it and put in the state it started from, its input fed
// frame by frame from the tape, each check value compared; verifying a recording headless, and
// watching one in the game's own window with its sound.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "replay/state_line.h"

namespace replay {

// What a recording played back came to.
struct verdict {
    enum class kind { ok, out_of_step, score_differs };
    kind what = kind::ok;
    int frame = 0;   // out of step: the first frame known to differ
    int score = 0;   // the score the game made
    int frames = 0;  // the frames played
    std::int32_t recorded_score = 0;

    // One line: "ok SCORE FRAMES", "out of step at frame N" or "score differs: ...".
    std::string line() const;
    // 0 when it played as recorded, 1 when it did not.
    int exit_code() const { return what == kind::ok ? 0 : 1; }
};

class player {
  public:
    // Boots the game for the recording (start-up up to the splash, with whatever it writes dropped) on
    // the installed backend, and puts it in the state the recording starts from. `state_only`: nothing is
    // drawn and no sound is read, as a check of the state needs neither. None, with `why`, when the
    // recording's snapshot is not one this build could have taken.
    static std::unique_ptr<player> start(const recording &r, bool state_only, std::string &why);
    ~player();
    player(const player &) = delete;
    player &operator=(const player &) = delete;

    // Plays the next frame; false once the recording is over, or its game ended before it should.
    bool frame();
    bool over() const { return over_; }
    int frames_played() const { return played_; }
    verdict result() const;

  private:
    explicit player(const recording &r);

    recording rec_;
    std::vector<int> check_at_;
    std::size_t next_check_ = 0;
    state_printer printer_;
    std::vector<platform::audio_record> audio_;
    int played_ = 0;
    bool over_ = false;
    std::optional<int> out_of_step_;
};

// Plays the recording through on the installed backend, state only; none and `why` as player::start.
std::optional<verdict> verify(const recording &r, std::string &why);

// Shows a recording in the window of the installed backend, one shown frame per step: Space pauses and
// goes on, the right arrow held plays 8 frames a shown frame, Escape or a close request leaves. After the
// end the game-over screen (or the last picture) shows for three seconds.
class watcher {
  public:
    static std::unique_ptr<watcher> start(const recording &r, std::string &why);
    // One shown frame; false once the viewer leaves or the recording has ended.
    bool step();
    // Whether the recording was played to its end, and how it played (as verifying would say).
    bool played_through() const { return player_->over(); }
    verdict result() const { return player_->result(); }

  private:
    explicit watcher(std::unique_ptr<player> p) : player_(std::move(p)) {}
    std::unique_ptr<player> player_;
    bool paused_ = false;
    int held_after_end_ = 0;
};

// Reads a recording file from the host's file system; refused files give the reason (among them
// what is no plain file, a folder or a device, and a file larger than any recording).
read_result read_recording_file(const std::string &host_path);

}  // namespace replay
