// saltburst-sim: runs the real game (start-up with the splash, the frame loop, shutdown) on the headless
// backend from an input script, deterministically, and prints the game's state after each frame as a
// JSON line; can also write screenshots of chosen frames, and verify a recorded game.
#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game.h"
#include "platform/core/host_files.h"
#include "platform/headless/headless.h"
#include "replay/player.h"
#include "replay/recorder.h"
#include "replay/state_line.h"
#include "replay_run.h"
#include "replay_script.h"

namespace {

struct options {
    std::int32_t seed = 1;
    std::string script;
    std::optional<int> frames;
    std::string workdir;
    int every = 1;
    bool quiet = false;
    bool digest = false;
    bool interactive = false;
    double scale = 1;  // the drawing scale the screenshots are taken at
    std::multimap<int, std::string> shots;
    std::string verify;
    std::string record;  // a folder to write the recording of each game into
};

[[noreturn]] void usage(const std::string &problem) {
    std::cerr << "saltburst-sim: " << problem << "\n"
              << "usage: saltburst-sim [--seed N] [--script FILE|-] [--frames N] [--workdir DIR] [--every K] "
                 "[--quiet] [--digest] [--interactive] [--scale S] [--shot F:PATH]... [--record DIR]\n"
                 "       saltburst-sim --verify REPLAY\n";
    std::exit(2);
}

int parse_int(const std::string &text, const std::string &what) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) usage("bad " + what + ": " + text);
    return v;
}

// The options from the program's arguments (its name left out), in UTF-8.
options parse_options(const std::vector<std::string> &args) {
    options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string arg = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) usage(arg + " needs a value");
            return args[++i];
        };
        if (arg == "--seed") {
            o.seed = parse_int(value(), "seed");
        } else if (arg == "--script") {
            o.script = value();
        } else if (arg == "--frames") {
            o.frames = parse_int(value(), "frame count");
            if (*o.frames < 1) usage("--frames must be at least 1");
        } else if (arg == "--workdir") {
            o.workdir = value();
        } else if (arg == "--every") {
            o.every = parse_int(value(), "--every");
            if (o.every < 1) usage("--every must be at least 1");
        } else if (arg == "--quiet") {
            o.quiet = true;
        } else if (arg == "--digest") {
            o.digest = true;
        } else if (arg == "--interactive") {
            o.interactive = true;
        } else if (arg == "--verify") {
            o.verify = value();
        } else if (arg == "--record") {
            o.record = value();
        } else if (arg == "--scale") {
            const std::string v = value();
            char *end = nullptr;
            o.scale = std::strtod(v.c_str(), &end);
            if (end != v.c_str() + v.size() || !(o.scale >= 1 && o.scale <= platform::max_draw_scale))
                usage("--scale wants a number from 1 to " + std::to_string(int(platform::max_draw_scale)) +
                      ": " + v);
        } else if (arg == "--shot") {
            const std::string v = value();
            const auto colon = v.find(':');
            if (colon == std::string::npos || colon + 1 == v.size()) usage("--shot wants F:PATH");
            o.shots.emplace(parse_int(v.substr(0, colon), "shot frame"), v.substr(colon + 1));
        } else {
            usage("unknown option " + arg);
        }
    }
    return o;
}

// Reads the whole script; a malformed line ends the program with the line named, before anything runs.
std::vector<tools::script_event> read_script_or_exit(std::istream &in, const std::string &name) {
    tools::script s = tools::read_script(in, name);
    if (!s.ok()) {
        std::cerr << "saltburst-sim: " << s.error << "\n";
        std::exit(2);
    }
    return std::move(s.events);
}

struct runner {
    options opt;
    platform::headless *backend = nullptr;
    bool in_loop = false;
    std::string last_line;
    replay::state_printer printer;

    void on_frame(int frame) {
        for (auto [it, end] = opt.shots.equal_range(frame); it != end; ++it)
            if (!platform::save_png(platform::back_buffer(), it->second))
                std::cerr << "saltburst-sim: cannot write " << it->second << "\n";
        const bool stop = opt.frames && frame >= *opt.frames;
        const bool print = !opt.quiet && (frame % opt.every == 0 || stop);
        if (print || opt.quiet) {
            last_line = printer.line(frame, in_loop);  // also takes this frame's audio ops off the log
        } else {
            platform::audio_log().clear();
            platform::draw_log().clear();
        }
        if (print) std::cout << (opt.digest ? replay::digest_line(frame, last_line) : last_line) << "\n";
        if (stop) finish("frames", frame);
        if (opt.interactive) take_events(frame);
    }

    // Interactive mode: after each printed frame, events come from standard input as script lines
    // without their frame number, up to a line holding only "."; they are seen by the next frame.
    void take_events(int frame) {
        std::cout.flush();
        std::string block;
        for (std::string line; std::getline(std::cin, line) && line != ".";)
            block += std::to_string(frame) + " " + line + "\n";
        std::istringstream in(block);
        for (const tools::script_event &e : read_script_or_exit(in, "<stdin>"))
            backend->schedule(e.frame, e.event);
    }

    [[noreturn]] void finish(const std::string &why, int frame) {
        if (opt.quiet && !last_line.empty()) std::cout << last_line << "\n";
        std::cout << "{\"end\":" << replay::json_string(why) << ",\"frame\":" << frame << "}\n";
        std::cout.flush();
        std::_Exit(0);
    }
};

// Plays a recorded game headless and says in one line whether it played as recorded: 0 it did, 1 it
// went out of step or made another score, 2 the file is refused (another version, damaged, truncated).
int verify(const std::string &path) {
    const replay::read_result file = replay::read_recording_file(path);
    std::string why = file.error;
    if (file.replay) {
        platform::headless &h = platform::install_headless();
        h.set_mixing(false);
        platform::set_logging(false);
        if (const std::optional<replay::verdict> v = replay::verify(*file.replay, why)) {
            std::cout << v->line() << "\n";
            return v->exit_code();
        }
    }
    std::cerr << "saltburst-sim: " << path << ": refused: " << why << "\n";
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
#if defined(_WIN32)
    // Lines end in \n alone, as on every other system: runs are compared byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    runner r;
    // Names are UTF-8 throughout (on Windows taken from the wide command line), and reach the file
    // system through host::to_path, so a folder named in any script works.
    const std::vector<std::string> arguments = platform::host::program_arguments(argc, argv);
    r.opt = parse_options(arguments);
    if (!r.opt.verify.empty()) {
        if (arguments.size() != 2) usage("--verify takes no other option");
        const int code = verify(r.opt.verify);
        std::cout.flush();
        std::_Exit(code);
    }

    std::vector<tools::script_event> events;
    if (!r.opt.script.empty()) {
        if (r.opt.script == "-") {
            events = read_script_or_exit(std::cin, "<stdin>");
        } else {
            std::ifstream in(platform::host::to_path(r.opt.script));
            if (!in) usage("cannot read the script " + r.opt.script);
            events = read_script_or_exit(in, r.opt.script);
        }
    }
    auto absolute = [](const std::string &name) {
        return platform::host::name_of(std::filesystem::absolute(platform::host::to_path(name)));
    };
    for (auto &[frame, path] : r.opt.shots) path = absolute(path);
    if (!r.opt.record.empty()) r.opt.record = absolute(r.opt.record);
    if (!r.opt.workdir.empty()) {
        std::error_code ec;
        std::filesystem::current_path(platform::host::to_path(r.opt.workdir), ec);
        if (ec) usage("cannot enter the working directory " + r.opt.workdir);
    }

    std::ios::sync_with_stdio(false);
    tools::replay_hooks hooks;
    hooks.prepare = [&r](platform::headless &h) {
        r.backend = &h;
        platform::set_draw_scale(r.opt.scale);
    };
    hooks.on_present = [&r](int frame) { r.on_frame(frame); };
    replay::recorder recorder;
    int recorded = 0;
    hooks.on_loop = [&] {
        r.in_loop = true;
        if (!r.opt.record.empty()) recorder.loop_begins();
    };
    if (!r.opt.record.empty()) {
        hooks.after_frame = [&](bool going) {
            recorder.frame_done(going);
            if (const std::optional<replay::recording> done = recorder.take_finished()) {
                const std::string path = r.opt.record + "/game-" + std::to_string(++recorded) + ".sbr";
                const std::vector<unsigned char> bytes = replay::encode(*done);
                std::ofstream out(platform::host::to_path(path), std::ios::binary);
                out.write(reinterpret_cast<const char *>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
                if (!out) std::cerr << "saltburst-sim: cannot write " << path << "\n";
            }
        };
    }
    const int frame = tools::run_replay(events, r.opt.seed, hooks).presented;
    end_program();
    const char *why = exit_cause == exit_escape ? "escape" : exit_cause == exit_quit_row ? "quit" : "close";
    r.finish(why, frame);
}
