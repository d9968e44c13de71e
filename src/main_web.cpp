// The browser page's main(): installs the web backend and runs the game's main routine. The page calls
// it once the player has clicked the cover, the saved best scores are loaded and the intro music is
// here. Built stepped (SALTBURST_WEB_STEPPED), the browser's animation frames drive the routine one step
// at a time; otherwise it runs as written, each frame's wait handing control back to the browser
// (Asyncify).
#include <emscripten/html5.h>

#include "platform/web/web_backend.h"
#include "shell/shell.h"

#if SALTBURST_WEB_STEPPED
namespace {

// Where the main routine stands between animation frames.
enum class phase { splash, after_splash, loop, after_loop, ended };
phase at = phase::splash;
double resume_at = 0;  // while a delay the game asked for is waited out: the time to go on

// One animation frame: at most one frame of the splash or of the frame loop, or one step between.
EM_BOOL step(double time, void *) {
    if (at == phase::ended) return EM_FALSE;
    platform::top_up_audio();
    if (time < resume_at) return EM_TRUE;
    // The title menu opens once the play track is here, so its first click never starts a missing track.
    if (at == phase::after_splash && !platform::play_track_ready()) return EM_TRUE;
    if (!platform::frame_due(time)) return EM_TRUE;
    switch (at) {
        case phase::splash:
            if (!splash_frame()) {
                splash_end();
                at = phase::after_splash;
            }
            break;
        case phase::after_splash:
            startup_after_splash();
            at = phase::loop;
            break;
        case phase::loop:
            if (!run_frame()) {
                shutdown();
                at = phase::after_loop;
            }
            break;
        case phase::after_loop:
            end_program();
            at = phase::ended;
            break;
        case phase::ended:
            break;
    }
    const double owed = platform::take_owed_delay_ms();
    if (owed > 0) resume_at = time + owed;
    platform::frame_done();
    return at == phase::ended ? EM_FALSE : EM_TRUE;
}

}  // namespace

int main() {
    platform::install_web_backend(true);
    startup_before_splash();
    splash_begin();
    emscripten_request_animation_frame_loop(step, nullptr);
    return 0;
}
#else
int main() {
    platform::install_web_backend(false);
    // The routine runs as written and cannot be held before its title menu: it starts with both tracks.
    platform::wait_for_play_track();
    return game_main();
}
#endif
