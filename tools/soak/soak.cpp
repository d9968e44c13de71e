// saltburst-soak: plays the real game headless with random but plausible input over many seeds and
// checks the game's invariants after every frame, records every game and plays each recording back;
// a violation names the seed and the frame and leaves an input script that saltburst-sim replays.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "figures.h"
#include "game.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay_run.h"
#include "work_dir.h"

namespace {

namespace fs = std::filesystem;
using kind = platform::input_event::kind;

// Settings from the command line, with these defaults when an option is not given.
struct options {
    // Seeds keep starting while fewer loop frames than this have been played, and each seed's bot
    // is limited to what remains. So with 200000, a run of ten seeds that each reach their close
    // request ends there.
    long long frames = 200000;  // frames of the loop to play in all
    int first_seed = 1;
    int per_seed = 20000;  // frames of the loop a seed plays at most before its close request
    fs::path data = "data";
    fs::path out = ".";  // where the script of a violation is written
};

[[noreturn]] void usage(const std::string &why) {
    std::fprintf(
        stderr,
        "saltburst-soak: %s\n"
        "usage: saltburst-soak [--frames N] [--first-seed S] [--per-seed M] [--data DIR] [--out DIR]\n",
        why.c_str());
    std::exit(2);
}

// Each option takes exactly one value, which is also parsed as a number even for the folder
// options. A number counts only when the whole value was consumed, so "--frames 12x", "--frames 0"
// and "--per-seed -3" all end in usage, while "--first-seed -3" is accepted.
options parse(int argc, char **argv) {
    options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A trailing option without a value is reported before its name is checked, so a lone
        // "--bogus" reads as a missing value.
        if (i + 1 >= argc) usage("missing value for " + arg);
        const std::string value = argv[++i];
        char *end = nullptr;
        const long long n = std::strtoll(value.c_str(), &end, 10);
        const bool number = !value.empty() && *end == 0;
        if (arg == "--frames" && number && n > 0)
            o.frames = n;
        else if (arg == "--first-seed" && number)
            o.first_seed = static_cast<int>(n);
        else if (arg == "--per-seed" && number && n > 0)
            o.per_seed = static_cast<int>(n);
        else if (arg == "--data")
            o.data = value;
        else if (arg == "--out")
            o.out = value;
        else
            usage("bad option " + arg + " " + value);
    }
    return o;
}

// Resident memory of this process in kilobytes.
long resident_kb() {
    // The second field of /proc/self/statm is the resident page count, scaled to kilobytes. For
    // example, 3000 pages of 4096 bytes give 12000 kB. Where the file cannot be read, 0 is
    // returned.
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One script line for an event, in the words the script reader takes.
std::string script_line(int frame, const platform::input_event &e) {
    // The frame is written first. For keys and buttons, b of -1 is a press and release, 1 is down
    // and 0 is up. So a key event with a 13 and b 1 at frame 120 becomes "120 keydown 13", and
    // with b -1 it becomes "120 key 13".
    std::ostringstream s;
    s << frame << ' ';
    auto button = [&](const char *name) {
        s << name << (e.b == -1 ? "" : e.b == 1 ? "down" : "up") << ' ' << e.a;
    };
    switch (e.what) {
        case kind::key:
            button("key");
            break;
        case kind::mouse_button:
            if (e.b == -1)
                s << "click " << e.a;
            else
                s << (e.b == 1 ? "mousedown " : "mouseup ") << e.a;
            break;
        case kind::joy_button:
            button("joy");
            break;
        case kind::move:
            s << "move " << e.a << ' ' << e.b;
            break;
        case kind::joy_axis:
            s << "joyaxis " << (e.a == 0 ? "x " : "y ") << e.value;
            break;
        case kind::inactive:
            s << "inactive " << e.a;
            break;
        case kind::close:
            s << "close";
            break;
        case kind::joy_gone:
            s << "joygone";
            break;
    }
    return s.str();
}

// The random player of one seed: it looks at the screen the game shows and sends what a player there
// might, with now and then something no screen expects.
class bot {
  public:
    // The generator is seeded from the seed alone, so a seed always draws the same sequence of
    // random numbers; what the bot sends also depends on the game state it sees.
    bot(int seed, int per_seed, platform::headless &h)
        : rng_(static_cast<unsigned>(seed)), limit_(per_seed), h_(h) {}

    const std::vector<std::string> &script() const { return script_; }

    // Called after each presented frame, splash included.
    void act(int frame, bool in_loop) {
        frame_ = frame;
        if (!in_loop) {
            // On a splash frame there is a 2 in 100 chance of a click, so the splash is sometimes
            // skipped and sometimes left to run out.
            if (chance(0.02)) send({kind::mouse_button, mouse_left, -1});  // skip the splash, or not
            return;
        }
        if (++loop_frames_ >= limit_) {
            if (loop_frames_ == limit_) send({kind::close});
            return;
        }
        rare_things();
        switch (game_state) {
            case screen::play:
                play();
                break;
            case screen::pause:
                // pick returns an index with a probability proportional to its weight. With {70,
                // 20, 3, 4, 3, 0}, row 0 comes up in 70 of 100 clicks and row 5 never does.
                if (chance(0.03)) menu_click(pick({70, 20, 3, 4, 3, 0}));
                if (chance(0.005)) send({kind::joy_button, 2, -1});
                break;
            case screen::title:
                if (chance(0.04)) menu_click(pick({40, 5, 35, 8, 8, 1}));
                break;
            case screen::game_over:
                if (chance(0.02)) send({kind::mouse_button, chance(0.5) ? mouse_left : mouse_right, -1});
                if (chance(0.005)) send({kind::joy_button, 0, -1});
                break;
            default:
                break;
        }
    }

  private:
    // Every helper draws from the one generator, so adding, removing or reordering a call changes
    // every later choice that a given seed makes.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    int pick(std::initializer_list<double> weights) { return std::discrete_distribution<int>(weights)(rng_); }
    // The line is recorded before the event is scheduled, and both use the same frame, so the
    // written script holds exactly the input the run was given.
    void send(const platform::input_event &e) {
        script_.push_back(script_line(frame_, e));
        h_.schedule(frame_, e);
    }

    // Joystick, stray keys and buttons, the window going inactive, and the rare ends of a run.
    void rare_things() {
        if (chance(0.01)) {
            // Zero appears three times, so a centred axis is three times as likely as any other
            // value, and 0.99 and 1.0 probe values near the edge.
            const float values[] = {-1.0f, -0.5f, 0.0f, 0.0f, 0.0f, 0.99f, 1.0f};
            send({kind::joy_axis, uniform(0, 1), 0, values[uniform(0, 6)]});
        }
        if (chance(0.004)) send({kind::joy_button, uniform(0, 3), -1});
        if (chance(0.002)) send({kind::key, pick_key(), -1});
        if (chance(0.002)) send({kind::mouse_button, uniform(1, 3), -1});
        if (chance(0.001)) send({kind::inactive, uniform(1, 40)});
        // At 0.00002 a frame, a close request or an escape arrives about once in 50,000 loop
        // frames, ending the seed early.
        if (chance(0.00002)) send({kind::close});
        if (chance(0.00002)) send({kind::key, key_escape, -1});
    }
    int pick_key() {
        // The list includes 0 and 255, the ends of the byte range, next to ordinary keys.
        const int keys[] = {key_return,    key_space,    'A',          'Z', key_f1,
                            key_left_ctrl, key_left_alt, key_arrow_up, 0,   255};
        return keys[uniform(0, 9)];
    }

    // A click on a menu row (the rows are 25 pixels apart from y 250), now and then beside the rows.
    void menu_click(int row) {
        // Row 0 is aimed at y 262, give or take 10, which is 252 to 272. Row 2 is aimed at 312.
        // One click in twenty lands at any height from 0 to 479 instead.
        int y = 262 + 25 * row + uniform(-10, 10);
        if (chance(0.05)) y = uniform(0, 479);
        send({kind::move, uniform(200, 440), y});
        send({kind::mouse_button, mouse_left, -1});
    }

    // Chases a bubble with the pointer, clicks and thrusts, turns the cursor, pauses now and then.
    void play() {
        // A bubble is chosen by a random index. The check for an empty list has to come first,
        // because uniform(0, -1) would be an invalid range.
        if (chance(0.5) && !bubble_list.empty()) {
            auto it = bubble_list.begin();
            std::advance(it, uniform(0, static_cast<int>(bubble_list.size()) - 1));
            send({kind::move, static_cast<int>(it->x) + uniform(-20, 20),
                  static_cast<int>(it->y) + uniform(-20, 20)});
        } else if (chance(0.1)) {
            // These positions reach up to 20 pixels past each edge of the 640 by 480 screen, so
            // pointers off the screen are exercised too.
            send({kind::move, uniform(-20, 660), uniform(-20, 500)});
        }
        if (chance(0.05)) send({kind::mouse_button, mouse_left, -1});
        if (chance(0.03)) {
            const int buttons[] = {mouse_left, mouse_right};
            // Downs and ups are sent independently, so a button can stay held across many frames
            // or be released without having been pressed.
            send({kind::mouse_button, buttons[uniform(0, 1)], chance(0.5) ? 1 : 0});
        }
        if (chance(0.03)) {
            const int keys[] = {key_left_ctrl, key_left_alt};
            send({kind::key, keys[uniform(0, 1)], chance(0.5) ? 1 : 0});
        }
        if (chance(0.002)) send({kind::key, key_space, -1});
    }

    std::mt19937 rng_;
    int limit_;
    platform::headless &h_;
    int frame_ = 0;
    int loop_frames_ = 0;
    std::vector<std::string> script_;
};

// The invariants, checked after every presented frame of the loop. Returns what is wrong, or "".
class checker {
  public:
    // Only the first failed rule is reported, so the order of the checks decides which message a
    // frame with several faults gets. The range test relies on play through game_over being
    // consecutive values of screen.
    std::string check() {
        if (game_state < screen::play || game_state > screen::game_over)
            return "game_state " + std::to_string(static_cast<int>(game_state));
        if (chain_kind != no_chain && !item_info(chain_kind).chains)
            return "chain_kind " + std::to_string(chain_kind);
        for (int i = 0; i < mini_game_count; ++i) {
            const player_tag &p = players[static_cast<std::size_t>(i)];
            const std::string who = "players[" + std::to_string(i) + "].";
            if (p.marooned < 0 || p.marooned > marooned_limit)
                return who + "marooned " + std::to_string(p.marooned);
            if (p.score < 0) return who + "score " + std::to_string(p.score);
            // best_ is updated only after this comparison, so a drop between two frames is
            // reported with both values. For example, 1980 followed by 1500 gives "best_sc fell
            // from 1980 to 1500".
            if (p.best_score < best_[i])
                return who + "best_sc fell from " + std::to_string(best_[i]) + " to " +
                       std::to_string(p.best_score);
            best_[i] = p.best_score;
            if (!floats_finite(p)) return who + "a float is not finite";
            if (!kept_fields_zero(p)) return who + "a field no rule uses is not 0";
        }
        if (bubble_list.size() > max_bubbles)
            return "bubble_list holds " + std::to_string(bubble_list.size());
        if (fx_list.size() > max_fx) return "fx_list holds " + std::to_string(fx_list.size());
        // The largest sizes are recorded only after the limits pass, so the printed maxima never
        // exceed max_bubbles or max_fx.
        most_bubbles = std::max(most_bubbles, bubble_list.size());
        most_fx = std::max(most_fx, fx_list.size());
        for (const bubble_tag &b : bubble_list)
            if (!floats_finite(b)) return "a bubble's float is not finite";
        for (const specialfx_tag &f : fx_list)
            if (!floats_finite(f)) return "an effect sprite's float is not finite";
        if (!floats_finite(message) || !std::isfinite(music_volume) || !std::isfinite(sfx_volume))
            return "a float of the banner or the volumes is not finite";
        if (!kept_fields_zero(message)) return "a field of the banner no rule uses is not 0";
        // The music plays on every screen but the game over, which the third marooned character silences.
        const bool should_play = game_state != screen::game_over;
        if (channel_playing(music_channel) != should_play)
            return std::string("music ") + (should_play ? "silent" : "playing") + " in game_state " +
                   std::to_string(static_cast<int>(game_state));
        return "";
    }
    // This is called when each seed's loop begins, after the seed's best scores were cleared, so
    // every seed compares against its own starting scores.
    void start() { best_ = {players[0].best_score, players[1].best_score, players[2].best_score}; }

    static constexpr std::size_t max_bubbles = 100, max_fx = 2000;
    std::size_t most_bubbles = 0, most_fx = 0;

  private:
    // Every float a record lists among its fields, so a field added to a record is checked too.
    template <class Record>
    static bool floats_finite(const Record &r) {
        bool ok = true;
        // The visitor is called for every listed member. The if constexpr keeps the finiteness
        // test to members of type float, so the code compiles for any other member type.
        Record::list_fields([&](const char *, auto member, field_use) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r.*member)>, float>)
                ok = ok && std::isfinite(r.*member);
        });
        return ok;
    }
    // The fields a record keeps only for the printed state: no rule may change them from 0.
    template <class Record>
    static bool kept_fields_zero(const Record &r) {
        bool ok = true;
        Record::list_fields([&](const char *, auto member, field_use use) {
            using type = std::remove_cvref_t<decltype(r.*member)>;
            // type{} is the zero value of the member's type, so this works for integers, floats
            // and any other default-constructible field.
            if (use == field_use::kept_for_print) ok = ok && r.*member == type{};
        });
        return ok;
    }
    std::array<std::int32_t, 3> best_{};
};

// Returns an empty vector when the file cannot be opened.
std::vector<unsigned char> file_bytes(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char **argv) {
    const options o = parse(argc, argv);
    // The output folder is made absolute before the current directory changes, so a relative --out
    // still names a folder under where the program was started.
    const fs::path out = fs::absolute(o.out);
    tools::work_dir dir(o.data, "saltburst-soak");
    // After this, the game runs inside the scratch folder, and everything it writes there is
    // removed along with dir.
    if (dir.path().empty()) usage("cannot make a working directory");
    std::error_code ec;
    fs::current_path(dir.path(), ec);
    if (ec) usage("cannot enter " + dir.path().string());

    const long start_kb = resident_kb();
    long after_first_kb = 0;
    const double start_ms = tools::wall_ms();
    long long played = 0;
    int seeds = 0;
    // The index is game_state clamped to 0 to 5. The summary prints slots 2 to 5 as play, pause,
    // title and game over.
    std::array<int, 6> frames_in_state{};
    // This is indexed by mini_game. A game counts as started when a play frame directly follows a
    // title frame.
    std::array<int, 3> games_of{};
    checker check;
    int verified = 0;
    long long verified_frames = 0;
    std::size_t biggest = 0;
    double verify_ms = 0;

    for (int seed = o.first_seed; played < o.frames; ++seed, ++seeds) {
        // Scores the previous seed saved are removed, so every seed starts as a first run, which
        // the printed replay instructions rely on.
        dir.forget_scores();
        std::unique_ptr<bot> player;
        platform::headless *backend = nullptr;
        bool in_loop = false, closing = false;
        screen last_state = screen::start_up;
        std::string violation;
        int violation_frame = 0;
        tools::replay_hooks hooks;
        hooks.prepare = [&](platform::headless &h) {
            // For example, with 200000 frames in all, 190000 already played and 20000 per seed,
            // this seed gets 10000.
            const int left = static_cast<int>(std::min<long long>(o.per_seed, o.frames - played));
            player = std::make_unique<bot>(seed, left, h);
            backend = &h;
        };
        replay::recorder recorder;
        std::vector<replay::recording> games;
        hooks.on_loop = [&] {
            in_loop = true;
            check.start();
            recorder.loop_begins();
        };
        hooks.after_frame = [&](bool going) {
            recorder.frame_done(going);
            if (std::optional<replay::recording> r = recorder.take_finished()) games.push_back(std::move(*r));
        };
        hooks.on_present = [&](int frame) {
            // Checking stops at the first violation, so its frame is kept. The bot is then
            // silenced, and std::exchange makes sure the close is requested only once.
            if (in_loop && violation.empty()) {
                violation = check.check();
                violation_frame = frame;
                ++frames_in_state[static_cast<std::size_t>(std::clamp(static_cast<int>(game_state), 0, 5))];
                if (game_state == screen::play && last_state == screen::title)
                    ++games_of[static_cast<std::size_t>(mini_game)];
                last_state = game_state;
            }
            if (violation.empty())
                player->act(frame, in_loop);
            else if (!std::exchange(closing, true))
                backend->request_close();  // the run ends here; the script stops before it
        };
        // No scripted events are passed in: all input comes from the bot scheduling events on the
        // backend as the frames are presented.
        const tools::replay_counts counts = tools::run_replay({}, seed, hooks);
        end_program();
        // Only the loop's frames count towards the total, not the splash.
        played += counts.loop_frames;

        // What the exit wrote is what the game held.
        if (violation.empty()) {
            // Each player's best score becomes four bytes, lowest first. For example, 1980, which
            // is 0x7BC, becomes BC 07 00 00.
            std::vector<unsigned char> expected;
            for (const player_tag &p : players)
                for (int i = 0; i < 4; ++i)
                    expected.push_back(
                        static_cast<unsigned char>(static_cast<std::uint32_t>(p.best_score) >> (8 * i)));
            // An unreadable or missing file reads as empty, and since the expected bytes are never
            // empty, that is reported too.
            if (file_bytes(dir.path() / "data" / "hiscore.dat") != expected) {
                violation = "the best-score file does not hold the best scores at exit";
                violation_frame = counts.presented;
            }
        }
        // Each game's recording, through its file's bytes, plays back as it was played.
        const double verify_start = tools::wall_ms();
        // Each game goes through encode and decode before it is verified, so the file format is
        // exercised along with the playback. The loop stops at the first failure.
        for (std::size_t g = 0; g < games.size() && violation.empty(); ++g) {
            const std::vector<unsigned char> bytes = replay::encode(games[g]);
            const replay::read_result file = replay::decode(bytes);
            std::string why = file.error;
            std::optional<replay::verdict> v;
            if (file.replay) {
                // A headless backend is installed again for the playback, with mixing and logging
                // switched off.
                platform::install_headless().set_mixing(false);
                platform::set_logging(false);
                v = replay::verify(*file.replay, why);
            }
            if (v && v->what == replay::verdict::kind::ok) {
                ++verified;
                verified_frames += v->frames;
                biggest = std::max(biggest, bytes.size());
                continue;
            }
            // This is where the recording that failed is kept. For example, seed 7, game 2 gives
            // soak-seed-7-game-2.sbr in the output folder.
            const fs::path kept =
                out / ("soak-seed-" + std::to_string(seed) + "-game-" + std::to_string(g + 1) + ".sbr");
            std::ofstream(kept, std::ios::binary)
                .write(reinterpret_cast<const char *>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            violation = "the recording of game " + std::to_string(g + 1) + " (" + kept.string() + ") " +
                        (v ? "played back " + v->line() : "was refused: " + why);
            violation_frame = counts.presented;
        }
        verify_ms += tools::wall_ms() - verify_start;
        // The script starts with a comment line naming the violation and then lists the bot's
        // lines. The soak stops at the first violating seed with exit code 1.
        if (!violation.empty()) {
            const fs::path script = out / ("soak-seed-" + std::to_string(seed) + ".txt");
            std::ofstream s(script);
            s << "# saltburst-soak seed " << seed << ": " << violation << " at frame " << violation_frame
              << "\n";
            for (const std::string &line : player->script()) s << line << "\n";
            // The run started without best scores: the replay's working folder must hold the sounds only.
            std::printf(
                "violation: seed %d frame %d: %s\n"
                "replay: saltburst-sim --seed %d --script %s --frames %d --workdir DIR\n"
                "        (DIR: a folder whose data/ holds the game's sounds and no hiscore.dat)\n",
                seed, violation_frame, violation.c_str(), seed, script.c_str(), violation_frame);
            return 1;
        }
        // seeds is only incremented by the for statement, so it is still 0 during the first seed's
        // body, and this measures memory once the first seed is done.
        if (seeds == 0) after_first_kb = resident_kb();
        // A long run says how far it has come, once for every 100,000 frames.
        if (played / 100000 != (played - counts.loop_frames) / 100000)
            std::fprintf(stderr, "soak: %lld frames, seed %d, resident memory %ld kB\n", played, seed,
                         resident_kb());
    }
    // The total time includes the playback verification, which is also reported on its own.
    const double seconds = (tools::wall_ms() - start_ms) / 1000;
    std::printf("soak: %lld frames over %d seeds (from %d), no violation\n", played, seeds, o.first_seed);
    std::printf("soak: frames by screen: play %d, pause %d, title menu %d, game over %d\n",
                frames_in_state[2], frames_in_state[3], frames_in_state[4], frames_in_state[5]);
    std::printf("soak: games started: Saltburst! %d, Dizzyburst! %d, Bladeburst! %d\n", games_of[0],
                games_of[1], games_of[2]);
    std::printf("soak: most bubbles at once %zu, most effect sprites %zu\n", check.most_bubbles,
                check.most_fx);
    std::printf(
        "soak: %d games recorded and played back as played (%lld frames, %.1f s), the largest "
        "recording %zu bytes\n",
        verified, verified_frames, verify_ms / 1000, biggest);
    // The floor of 1e-9 seconds keeps the division defined when almost no time has passed.
    std::printf("soak: %.1f s, %.0f frames a second\n", seconds, played / std::max(seconds, 1e-9));
    std::printf("soak: resident memory %ld kB at start, %ld kB after the first seed, %ld kB at the end\n",
                start_kb, after_first_kb, resident_kb());
    return 0;
}
