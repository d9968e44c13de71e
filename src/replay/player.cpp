// Playing a recording back frame by frame on whatever backend is installed: the check values compared
// as it goes, the end of its game where the recording ends; the headless check, and the watching.
#include "replay/player.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "game.h"
#include "platform/core/host_files.h"
#include "replay/snapshot.h"

namespace replay {

std::string verdict::line() const {
    switch (what) {
        case kind::ok:
            return "ok " + std::to_string(score) + " " + std::to_string(frames);
        case kind::out_of_step:
            return "out of step at frame " + std::to_string(frame);
        case kind::score_differs:
            return "score differs: the replay says " + std::to_string(recorded_score) + ", the game made " +
                   std::to_string(score);
    }
    return "";
}

player::player(const recording &r) : rec_(r), check_at_(check_frames(r.frames)) {}

player::~player() {
    platform::stop_taping();
    platform::keep_audio_trail(false);
    platform::drop_writes(false);
}

std::unique_ptr<player> player::start(const recording &r, bool state_only, std::string &why) {
    const std::optional<snapshot> snap = decode_snapshot(r.snapshot, why);
    if (!snap) return nullptr;
    std::unique_ptr<player> p(new player(r));
    platform::drop_writes(true);
    if (state_only)
        platform::assume_sounds(
            std::set<std::string>(snap->unplayable_sounds.begin(), snap->unplayable_sounds.end()));
    startup_before_splash();
    load_backdrops();  // the splash, which loads them, is not played
    if (state_only) platform::draw_nothing();
    apply_snapshot(*snap, p->printer_);
    platform::keep_audio_trail(true);
    platform::play_tape(r.events, r.pointer_bounded);
    return p;
}

bool player::frame() {
    if (over_) return false;
    // What came after the previous frame's end, as the recording took it in (before the frame begins,
    // so that between frames the game stands as it stood when recorded).
    platform::tape_frame_ended();
    const bool going = run_frame();
    played_ = platform::tape_frame();
    platform::take_audio_trail(audio_);
    if (next_check_ < check_at_.size() && check_at_[next_check_] == played_) {
        const std::uint64_t hash = state_hash(printer_.line(played_, true, audio_));
        if (hash != rec_.checks[next_check_] && !out_of_step_) out_of_step_ = played_;
        ++next_check_;
    } else {
        printer_.note(audio_);
    }
    // The recorded game went on until its last frame: one that ends sooner has gone another way.
    const bool game_ended = !going || game_state == screen::game_over || game_state == screen::title;
    if (played_ >= rec_.frames) {
        over_ = true;
    } else if (game_ended) {
        over_ = true;
        if (!out_of_step_) out_of_step_ = played_;
    }
    return !over_;
}

verdict player::result() const {
    verdict v;
    v.score = players[rec_.mini_game].score;
    v.recorded_score = rec_.score;
    v.frames = played_;
    if (out_of_step_) {
        v.what = verdict::kind::out_of_step;
        v.frame = *out_of_step_;
    } else if (v.score != rec_.score) {
        v.what = verdict::kind::score_differs;
    }
    return v;
}

std::optional<verdict> verify(const recording &r, std::string &why) {
    std::unique_ptr<player> p = player::start(r, true, why);
    if (!p) return std::nullopt;
    while (p->frame()) {
    }
    return p->result();
}

std::unique_ptr<watcher> watcher::start(const recording &r, std::string &why) {
    std::unique_ptr<player> p = player::start(r, false, why);
    if (!p) return nullptr;
    return std::unique_ptr<watcher>(new watcher(std::move(p)));
}

bool watcher::step() {
    constexpr int fast = 8;                 // frames a shown frame while the right arrow is held
    constexpr int hold_after_end = 3 * 60;  // shown frames after the end
    if (platform::viewer_key_hit(key_escape) != 0 || platform::active_backend().close_requested()) {
        platform::hold_sound(true);
        return false;
    }
    if (platform::viewer_key_hit(key_space) != 0 && !player_->over()) {
        paused_ = !paused_;
        platform::hold_sound(paused_);
    }
    if (player_->over()) {
        if (++held_after_end_ > hold_after_end) {
            platform::hold_sound(true);
            return false;
        }
        // A game that ended in its game over goes on to show it (it waits for a click that never comes);
        // any other end holds its last picture.
        if (game_state == screen::game_over)
            run_frame();
        else
            platform::active_backend().present(platform::back_buffer());
        return true;
    }
    if (paused_) {
        platform::active_backend().present(platform::back_buffer());
        return true;
    }
    const int n = platform::viewer_key_down(key_arrow_right) ? fast : 1;
    for (int i = 0; i < n; ++i) {
        platform::skip_presents(i + 1 < n);
        if (!player_->frame()) break;
    }
    // A recording that ended in a frame not shown shows its last picture now.
    if (platform::presents_skipped()) platform::active_backend().present(platform::back_buffer());
    platform::skip_presents(false);
    return true;
}

read_result read_recording_file(const std::string &host_path) {
    // By its UTF-8 name, which on Windows goes through the wide calls: a player's folder may be named in
    // any script.
    const std::filesystem::path path = platform::host::to_path(host_path);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return {std::nullopt, "cannot be read"};
    if (!std::filesystem::is_regular_file(status)) return {std::nullopt, "cannot be read: not a file"};
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return {std::nullopt, "cannot be read"};
    if (size > max_file_size)
        return {std::nullopt, "too large to be a replay (" + std::to_string(size) + " bytes)"};
    // Read with the size known: a stream's read reports a failure of the file as a state, never throws.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char *>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return {std::nullopt, "cannot be read"};
    return decode(bytes);
}

}  // namespace replay
