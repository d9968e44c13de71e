// The browser page's main(): installs the web backend and runs the game's main routine with every game
// recorded; and what the page asks of the game besides: to keep its best scores when the page is hidden
// or closing, the kept recordings and watching one, and, for its tests, what the game shows. The page calls
// main() once the player has clicked the cover, the saved best scores are loaded and the intro music is here.
// Built stepped (SALTBURST_WEB_STEPPED), the browser's animation frames drive the routine one step at a time;
// otherwise it runs as written, each frame's wait handing control back to the browser (Asyncify).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <string>

#include "platform/core/core.h"
#include "platform/web/web_backend.h"
#include "replay/player.h"
#include "replay/recorded_play.h"
#include "replay/store.h"
#include "shell/shell.h"

namespace {
// Whether the game has read its best scores and not yet ended: only then are they the game's to keep.
bool scores_live = false;

// The recording being watched, and how the last one watched to its end played.
std::unique_ptr<replay::watcher> watching;
std::string watched;

// One animation frame of watching: at most one shown frame.
EM_BOOL watch_step(double time, void *) {
    platform::top_up_audio();
    if (!platform::frame_due(time)) return EM_TRUE;
    const bool more = watching->step();
    platform::frame_done();
    if (more) return EM_TRUE;
    watched = watching->played_through() ? watching->result().line() : "";
    watching.reset();
    end_program();
    return EM_FALSE;
}

std::string json_text(const std::string &s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
    return out + "\"";
}
}  // namespace

// The kept recordings this game can play, newest first, for the closing page: a JSON array of
// {name, mini, score, frames, date}.
extern "C" EMSCRIPTEN_KEEPALIVE const char *sb_replays() {
    static std::string list;
    list = "[";
    for (const replay::stored_recording &r : replay::stored_recordings()) {
        if (list.size() > 1) list += ",";
        list += "{\"name\":" + json_text(r.name) +
                ",\"mini\":" + std::to_string(static_cast<int>(r.header.mini_game)) +
                ",\"score\":" + std::to_string(r.header.score) +
                ",\"frames\":" + std::to_string(r.header.frames) +
                ",\"date\":" + std::to_string(r.header.date) + "}";
    }
    list += "]";
    return list.c_str();
}

// Starts watching the recording in the file (a path in the page's file system) on the canvas: "" when
// it starts, else why it is refused. The game the page ran before has ended.
extern "C" EMSCRIPTEN_KEEPALIVE const char *sb_watch(const char *path) {
    static std::string why;
    const replay::read_result file = replay::read_recording_file(path);
    why = file.error;
    if (!file.replay) return why.c_str();
    scores_live = false;
    platform::reset_core();
    platform::install_web_backend(true);
    watching = replay::watcher::start(*file.replay, why);
    if (!watching) return why.c_str();
    emscripten_request_animation_frame_loop(watch_step, nullptr);
    return "";
}

// The largest file the page hands to sb_watch: larger ones are refused before they are read.
extern "C" EMSCRIPTEN_KEEPALIVE double sb_replay_largest() {
    return static_cast<double>(replay::max_file_size);
}

// How the last recording watched to its end played ("ok SCORE FRAMES", "out of step at frame N", ...),
// "" when the viewer left before its end.
extern "C" EMSCRIPTEN_KEEPALIVE const char *sb_watched() { return watched.c_str(); }

// The page is hidden (another tab or app, the screen off) or closing. The browser may freeze or discard
// a hidden page without another frame, and a closing one gets none, so the best scores are kept now as
// the orderly end keeps them; a page shown again plays on.
extern "C" EMSCRIPTEN_KEEPALIVE void sb_page_hidden() {
    if (!scores_live) return;
    keep_best_scores();
    platform::sync_saves();
}

// What the game shows now, for the page's tests: 0 the screen, 1 the mini game, 2 its score, 3 the
// cursor's turn in degrees, 4 to 6 x, y and turn of the first bubble that carries the cursor's item (-1
// when there is none), 7 to 9 the best of each mini game.
extern "C" EMSCRIPTEN_KEEPALIVE int sb_game_probe(int what) {
    const player_tag &p = players[mini_game];
    const bubble_tag *target = nullptr;
    for (const bubble_tag &b : bubble_list) {
        if (b.frame == p.frame) {
            target = &b;
            break;
        }
    }
    switch (what) {
        case 0:
            return static_cast<int>(game_state);
        case 1:
            return static_cast<int>(mini_game);
        case 2:
            return p.score;
        case 3:
            return trunc_int(p.rotation);
        case 4:
            return target != nullptr ? trunc_int(target->x) : -1;
        case 5:
            return target != nullptr ? trunc_int(target->y) : -1;
        case 6:
            return target != nullptr ? trunc_int(target->rotation) : -1;
        case 7:
        case 8:
        case 9:
            return players[static_cast<std::size_t>(what - 7)].best_score;
        default:
            return 0;
    }
}

#if SALTBURST_WEB_STEPPED
namespace {

// Where the main routine stands between animation frames.
enum class phase { splash, after_splash, loop, after_loop, ended };
phase at = phase::splash;
double resume_at = 0;            // while a delay the game asked for is waited out: the time to go on
replay::game_recorder recorder;  // every game, kept in the browser's storage as it ends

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
            // Clicks made while the title menu waited (the splash's half second, the play track) were
            // meant for a screen that was not there yet.
            platform::discard_presses();
            startup_after_splash();
            recorder.loop_begins();
            at = phase::loop;
            break;
        case phase::loop: {
            const bool going = run_frame();
            if (recorder.frame_done(going)) platform::keep_replays();
            if (!going) {
                shutdown();
                scores_live = false;
                at = phase::after_loop;
            }
            break;
        }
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
    scores_live = true;
    splash_begin();
    emscripten_request_animation_frame_loop(step, nullptr);
    return 0;
}
#else
int main() {
    platform::install_web_backend(false);
    // The routine runs as written and cannot be held before its title menu: it starts with both tracks.
    platform::wait_for_play_track();
    // No page event can come between here and start-up's reading of the scores, which does not wait.
    scores_live = true;
    return replay::recorded_game_main(platform::keep_replays);
}
#endif
