// Running a whole scripted game in this process on the headless backend, and drawing a draw log again.
#include "replay_run.h"

#include "figures.h"
#include "game.h"

namespace tools {

// Each script event is scheduled on the headless backend before startup(), so events for the
// splash's frames take effect. Every presented frame, startup's included, goes through the
// on_present wrapper.
replay_counts run_replay(const std::vector<script_event> &events, std::int32_t seed,
                         const replay_hooks &hooks) {
    platform::headless &h = platform::install_headless();
    if (hooks.prepare) hooks.prepare(h);
    platform::force_seed(seed);
    for (const script_event &e : events) h.schedule(e.frame, e.event);
    // The wrapper holds hooks by reference and is cleared after shutdown, so it never outlives the
    // call. The caller's hook runs before the logs are emptied, so it sees that frame's draws.
    h.on_present = [&hooks](int frame) {
        if (hooks.on_present) hooks.on_present(frame);
        platform::draw_log().clear();
        platform::audio_log().clear();
    };
    startup();
    if (hooks.on_loop) hooks.on_loop();
    replay_counts counts;
    // loop_frames counts every pass, including the last one, where run_frame returns false.
    for (bool going = true; going; ++counts.loop_frames) {
        if (!hooks.each_frame) {
            going = run_frame();
        } else {
            // The clocks are read only when each_frame is set, so untimed runs do no clock reads.
            const double c0 = thread_ms(), w0 = wall_ms();
            going = run_frame();
            const double c1 = thread_ms(), w1 = wall_ms();
            hooks.each_frame({c0, c1 - c0, w1 - w0});
        }
        if (hooks.after_frame) hooks.after_frame(going);
    }
    // Taken from the backend's own count, so frames presented during startup() are included.
    counts.presented = h.frames();
    shutdown();
    h.on_present = nullptr;
    return counts;
}

}  // namespace tools
