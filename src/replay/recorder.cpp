// Recording every game from outside the game: its start and end seen in the screen it shows between
// frames, its input on the platform's tape, its state hashed every 60 frames.
#include "replay/recorder.h"

#include <ctime>
#include <utility>

#include "game.h"
#include "replay/snapshot.h"

namespace replay {

std::int64_t now_seconds() { return static_cast<std::int64_t>(std::time(nullptr)); }

recorder::~recorder() {
    // The tape is stopped only while a game is being recorded, but the audio trail is switched off
    // in every case, matching the unconditional switch-on in loop_begins.
    if (on_) platform::stop_taping();
    platform::keep_audio_trail(false);
}

void recorder::loop_begins() {
    platform::keep_audio_trail(true);
    last_state_ = game_state;
}

void recorder::frame_done(bool going) {
    platform::tape_frame_ended();
    platform::take_audio_trail(audio_);
    // Outside a game, a pass only notes its audio and watches for the title screen giving way to
    // play or pause, which starts a recording. Inside one, the screen shown, or the exit cause on
    // the loop's last pass, decides whether and how the game ended.
    if (!on_) {
        printer_.note(audio_);
        const bool in_game = game_state == screen::play || game_state == screen::pause;
        // begin() runs after this pass's frame has ended, so its snapshot holds the state the
        // first taped frame starts from.
        if (going && in_game && last_state_ == screen::title) begin();
        last_state_ = game_state;
        return;
    }
    std::optional<game_end> how;
    if (game_state == screen::game_over)
        how = game_end::game_over;
    else if (game_state == screen::title)
        how = game_end::left;
    else if (!going)
        how = exit_cause == exit_escape     ? game_end::escape
              : exit_cause == exit_quit_row ? game_end::quit
                                            : game_end::closed;
    const int frame = platform::tape_frame();
    // The ending frame is hashed even off the interval, matching check_frames: a game ending at
    // frame 130 gets checks at 60, 120 and 130.
    if (frame % check_interval == 0 || how) {
        current_.checks.push_back(state_hash(printer_.line(frame, true, audio_)));
        checked_frame_ = frame;
        // The score at the check is kept so session_ends can report the game as it stood then.
        checked_score_ = players[current_.mini_game].score;
    } else
        printer_.note(audio_);
    if (how) end(*how);
    last_state_ = game_state;
}

void recorder::session_ends() {
    if (!on_) return;
    std::vector<platform::taped_event> events = platform::stop_taping();
    on_ = false;
    // With no check yet the game is dropped: finished_ is left as it was.
    if (checked_frame_ == 0) return;
    // What the game took in up to the check: with that frame's picture, but not after its pass ended.
    std::erase_if(events, [&](const platform::taped_event &e) {
        return e.frame > checked_frame_ || (e.frame == checked_frame_ && e.between_frames);
    });
    current_.frames = checked_frame_;
    current_.events = std::move(events);
    current_.score = checked_score_;
    current_.end = game_end::closed;
    finished_ = std::move(current_);
}

// The recording is handed over once; the exchange leaves nullopt, so a second call returns
// nothing.
std::optional<recording> recorder::take_finished() { return std::exchange(finished_, std::nullopt); }

void recorder::begin() {
    current_ = recording{};
    current_.game_version = game_version();
    current_.mini_game = mini_game;
    current_.date = now_seconds();
    current_.pointer_bounded = platform::active_backend().bounds_pointer();
    current_.snapshot = encode_snapshot(take_snapshot(printer_));
    // Reset so that a session ending before this game's first check drops it rather than using the
    // previous game's values.
    checked_frame_ = 0;
    checked_score_ = 0;
    // Taping starts only after the snapshot is encoded, so every taped event comes after the saved
    // state.
    platform::start_taping();
    on_ = true;
}

void recorder::end(game_end how) {
    current_.frames = checked_frame_;
    current_.events = platform::stop_taping();
    current_.score = players[current_.mini_game].score;
    current_.end = how;
    finished_ = std::move(current_);
    on_ = false;
}

}  // namespace replay
