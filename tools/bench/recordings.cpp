// The recordings' figures: a session of long games of "Dizzyburst!" played by a hand that never rests,
// each game recorded; the size of a five-minute recording, the cost of recording on the game thread,
// the time to verify it, and the two ways a recording could start (a snapshot, or the whole run's input).
#include "recordings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "figures.h"
#include "game.h"
#include "platform/headless/headless.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay_run.h"
#include "replay_script.h"

namespace bench {
namespace {

using kind = platform::input_event::kind;
constexpr int game_frames = 5 * 60 * 60;  // five minutes
constexpr int games = 3;

double micros(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

// The player: in the menus the pointer wanders, then picks "Dizzyburst!" and starts; in play it chases
// the target bubble, at most 24 pixels a frame with up to two pixels of tremor each way, so that it
// moves in every frame and no two moves are alike;
// after five minutes it pauses and leaves the game; after the last game it presses Escape.
class hand {
  public:
    explicit hand(platform::headless &h) : h_(h) {}

    std::vector<tools::script_event> script;  // everything sent, by frame
    int games_started = 0;

    void act(int frame) {
        frame_ = frame;
        const int since = frame - phase_start_;
        switch (game_state) {
            case screen::title:
                if (games_started == games) {
                    if (!done_) send({kind::key, key_escape, -1});
                    done_ = true;
                } else if (since == 600 && games_started == 0) {
                    click_row(2);  // "Dizzyburst!"
                } else if (since >= 610) {
                    click_row(0);
                    ++games_started;
                    phase_start_ = frame;
                } else {
                    wander();
                }
                break;
            case screen::play:
                if (since >= game_frames + 2) {  // the game began two frames after the click
                    send({kind::key, key_space, -1});
                    break;
                }
                chase();
                break;
            case screen::pause:
                click_row(1);
                phase_start_ = frame;
                break;
            case screen::game_over:
                if (frame % 30 == 0) send({kind::mouse_button, mouse_left, -1});
                phase_start_ = frame;
                break;
            default:
                break;
        }
    }

  private:
    void send(const platform::input_event &e) {
        script.push_back({frame_, e});
        h_.schedule(frame_, e);
    }
    void move_to(int x, int y) {
        std::uniform_int_distribution<int> tremor(-2, 2);
        x_ += std::clamp(x - x_, -24, 24) + tremor(rng_);
        y_ += std::clamp(y - y_, -24, 24) + tremor(rng_);
        send({kind::move, x_, y_});
    }
    void wander() { move_to(320 + static_cast<int>(200 * std::sin(frame_ / 50.0)), 300); }
    void click_row(int row) {
        x_ = 320;
        y_ = 262 + 25 * row;
        send({kind::move, x_, y_});
        send({kind::mouse_button, mouse_left, -1});
    }
    void chase() {
        const player_tag &p = players[mini_game];
        int x = 320, y = 200;
        for (const bubble_tag &b : bubble_list)
            if (b.frame == p.frame && std::fabs(b.rotation - p.rotation) < 15.0f) {
                x = static_cast<int>(b.x);
                y = static_cast<int>(b.y);
                break;
            }
        move_to(x, y);
    }

    platform::headless &h_;
    std::mt19937 rng_{7};
    int frame_ = 0;
    int phase_start_ = 0;
    int x_ = 320, y_ = 265;
    bool done_ = false;
};

// Runs the game headless for its state alone: nothing drawn, no sound read or mixed.
void state_only(platform::headless &h) {
    h.set_mixing(false);
    platform::set_logging(false);
    platform::assume_sounds(std::set<std::string>{});
    platform::draw_nothing();
}

struct session_run {
    std::vector<tools::script_event> script;
    std::vector<replay::recording> recordings;
    std::vector<int> start_frames;  // presented frames when each game began
    std::vector<double> frame_us;   // each loop frame (the tape on while a game is recorded)
    std::vector<double> record_us;  // the recorder's own part of each frame of a game (thread CPU)
    std::vector<double> check_us;   // ... of the frames that hash the state
};

session_run play_session(bool record) {
    session_run out;
    std::unique_ptr<hand> player;
    platform::headless *backend = nullptr;
    replay::recorder recorder;
    bool in_loop = false;
    tools::replay_hooks hooks;
    hooks.prepare = [&](platform::headless &h) {
        state_only(h);
        backend = &h;
        player = std::make_unique<hand>(h);
    };
    hooks.on_loop = [&] {
        in_loop = true;
        if (record) recorder.loop_begins();
    };
    hooks.on_present = [&](int frame) {
        if (in_loop) player->act(frame);
    };
    hooks.each_frame = [&](const tools::frame_times &t) { out.frame_us.push_back(1000 * t.cpu); };
    hooks.after_frame = [&](bool going) {
        if (!record) return;
        const bool was = recorder.in_game();
        const double t0 = tools::thread_ms();  // CPU time: a busy machine's other work is not counted
        recorder.frame_done(going);
        const double us = 1000 * (tools::thread_ms() - t0);
        if (was) {
            out.record_us.push_back(us);
            if (platform::tape_frame() % replay::check_interval == 0) out.check_us.push_back(us);
        }
        if (!was && recorder.in_game()) out.start_frames.push_back(backend->frames());
        if (std::optional<replay::recording> r = recorder.take_finished())
            out.recordings.push_back(std::move(*r));
    };
    tools::run_replay({{0, {kind::key, key_escape, -1}}}, 1, hooks);
    out.script = player->script;
    out.script.insert(out.script.begin(), {0, {kind::key, key_escape, -1}});
    return out;
}

double mean(const std::vector<double> &v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0 : s / static_cast<double>(v.size());
}

// The bytes the events take in a recording file.
std::size_t event_bytes(const std::vector<tools::script_event> &events) {
    replay::recording r;
    r.frames = 1;
    r.checks = {0};
    const std::size_t bare = replay::encode(r).size();
    for (const tools::script_event &e : events) r.events.push_back({e.frame, e.event});
    return replay::encode(r).size() - bare;
}

}  // namespace

void recordings_section() {
    std::printf(
        "\n7. Recordings: a session of %d five-minute games of \"Dizzyburst!\", the pointer moving in "
        "every frame\n",
        games);
    const session_run plain = play_session(false);
    const session_run run = play_session(true);
    if (run.recordings.size() != static_cast<std::size_t>(games) ||
        run.start_frames.size() != run.recordings.size()) {
        std::printf("  the session did not play %d games (%zu recorded)\n", games, run.recordings.size());
        return;
    }
    const replay::recording &first = run.recordings.front();
    const std::vector<unsigned char> file = replay::encode(first);
    std::printf("  a recording of %d frames (%.1f minutes, score %d): %zu events, %zu bytes\n", first.frames,
                first.frames / 3600.0, first.score, first.events.size(), file.size());
    std::printf("    of which the snapshot %zu bytes, the check values %zu bytes\n", first.snapshot.size(),
                8 * first.checks.size());
    tools::goal("a five-minute recording", static_cast<double>(file.size()) / 1024, 64, "KB");

    std::vector<double> sorted = run.record_us;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "  recording, the game thread's CPU per frame of a game: mean %.2f us, p99 %.2f us, worst %.1f us\n",
        mean(run.record_us), sorted[sorted.size() * 99 / 100], sorted.back());
    std::printf("    the frames that hash the state (1 in %d): mean %.1f us\n", replay::check_interval,
                mean(run.check_us));
    std::printf(
        "    peer: the whole loop frame, state only, the session without recording: mean %.2f us; with: "
        "%.2f us\n",
        mean(plain.frame_us), mean(run.frame_us));
    tools::goal("recording, mean per frame", mean(run.record_us), 5, "us");

    // Verifying: state only, against the same frames drawn and mixed as the game would.
    std::string why;
    std::optional<replay::verdict> v;
    std::vector<double> verify_runs;
    for (int i = 0; i < 5; ++i) {
        platform::headless &h = platform::install_headless();
        h.set_mixing(false);
        platform::set_logging(false);
        const auto v0 = std::chrono::steady_clock::now();
        v = replay::verify(first, why);
        verify_runs.push_back(micros(std::chrono::steady_clock::now() - v0) / 1000);
    }
    std::sort(verify_runs.begin(), verify_runs.end());
    const double verify_ms = verify_runs[verify_runs.size() / 2];
    std::printf("  verifying it headless (boot included), median of %zu: %.0f ms (best %.0f ms), %s\n",
                verify_runs.size(), verify_ms, verify_runs.front(), v ? v->line().c_str() : why.c_str());
    platform::install_headless();
    platform::set_logging(false);
    std::unique_ptr<replay::player> p = replay::player::start(first, false, why);
    const int drawn = 3600;
    const auto d0 = std::chrono::steady_clock::now();
    for (int i = 0; i < drawn && p->frame(); ++i) {
    }
    const double drawn_ms = micros(std::chrono::steady_clock::now() - d0) / 1000;
    p.reset();
    std::printf(
        "    peer: the first %d frames of it drawn and mixed: %.0f ms (%.0f us a frame; verifying %.1f us)\n",
        drawn, drawn_ms, 1000 * drawn_ms / drawn, 1000 * verify_ms / first.frames);
    tools::goal("verifying five minutes", verify_ms, 500, "ms");

    // Where a recording starts: the snapshot, or the whole run's input from start-up.
    std::printf("  the state a game starts from, kept two ways (game k of the session):\n");
    for (std::size_t k = 0; k < run.recordings.size(); ++k) {
        const replay::recording &r = run.recordings[k];
        platform::install_headless();
        platform::set_logging(false);
        const auto s0 = std::chrono::steady_clock::now();
        std::unique_ptr<replay::player> started = replay::player::start(r, true, why);
        const double snapshot_ms = micros(std::chrono::steady_clock::now() - s0) / 1000;
        started.reset();

        const int start = run.start_frames[k];
        std::vector<tools::script_event> prefix;
        for (const tools::script_event &e : run.script)
            if (e.frame <= start) prefix.push_back(e);
        double reached_ms = 0;
        tools::replay_hooks hooks;
        auto t0 = std::chrono::steady_clock::now();
        hooks.prepare = [&](platform::headless &b) {
            state_only(b);
            t0 = std::chrono::steady_clock::now();
        };
        hooks.on_present = [&](int frame) {
            if (frame == start) reached_ms = micros(std::chrono::steady_clock::now() - t0) / 1000;
        };
        std::vector<tools::script_event> to_start = prefix;
        to_start.push_back({start, {kind::close}});
        tools::run_replay(to_start, 1, hooks);
        end_program();
        std::printf(
            "    game %zu: snapshot %zu bytes, %.1f ms to boot and restore; the whole run's input %zu bytes "
            "(%d frames), %.1f ms to play to the start\n",
            k + 1, r.snapshot.size(), snapshot_ms, event_bytes(prefix), start, reached_ms);
    }
}

}  // namespace bench
