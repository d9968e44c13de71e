// Recording every game of the real program, and watching a recording file.
#include "replay/recorded_play.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "game.h"
#include "replay/player.h"
#include "replay/store.h"

namespace replay {

// Hands this frame's outcome to the recorder first, so a game that ended with this frame is
// finished and can be taken and kept at once.
bool game_recorder::frame_done(bool going) {
    recorder_.frame_done(going);
    const std::optional<recording> r = recorder_.take_finished();
    if (r) keep_recording(*r);
    return r.has_value();
}

void game_recorder::session_ends() {
    recorder_.session_ends();
    if (const std::optional<recording> r = recorder_.take_finished()) keep_recording(*r);
}

int recorded_game_main(const std::function<void()> &kept,
                       const std::function<void(std::function<void()>)> &when_session_ends) {
    game_recorder recorder;
    if (when_session_ends)
        when_session_ends([&recorder] {
            recorder.session_ends();
            shutdown();
            end_program();
        });
    startup();
    recorder.loop_begins();
    for (bool going = true; going;) {
        going = run_frame();
        // kept is told only on frames where frame_done actually kept a recording.
        if (recorder.frame_done(going) && kept) kept();
    }
    shutdown();
    end_program();
    return 0;
}

int watch_main(const std::string &host_path) {
    const read_result file = read_recording_file(host_path);
    // A file that could not be read leaves its reason in why; otherwise watcher::start supplies
    // any refusal.
    std::string why = file.error;
    std::unique_ptr<watcher> w;
    if (file.replay) w = watcher::start(*file.replay, why);
    if (!w) {
        std::fprintf(stderr, "saltburst: %s: refused: %s\n", host_path.c_str(), why.c_str());
        return 2;
    }
    while (w->step()) {
    }
    // Destroying the watcher's player stops the tape and restores writes and audio before
    // end_program.
    w.reset();
    end_program();
    return 0;
}

}  // namespace replay
