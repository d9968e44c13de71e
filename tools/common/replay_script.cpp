// Reading input scripts: every line checked, the first bad one reported with its file and line number.
#include "replay_script.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace tools {

namespace {

// True only when the whole text is an int. A trailing part (the ".5" of "2.5"), an empty text, or
// a value beyond int's range (which from_chars reports as an error) is refused.
bool whole_number(const std::string &text, int &v) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc{} && end == text.data() + text.size();
}

// "seed N" anywhere in a comment, N a whole number.
std::optional<std::int32_t> seed_in(const std::string &comment) {
    // Tries each occurrence of "seed " in turn. In "seed then seed 21" the first occurrence parses
    // no digits, so the search goes on and returns 21.
    for (auto at = comment.find("seed "); at != std::string::npos; at = comment.find("seed ", at + 1)) {
        const char *first = comment.data() + at + 5, *last = comment.data() + comment.size();
        std::int32_t v = 0;
        const auto [end, ec] = std::from_chars(first, last, v);
        // Text after the number is allowed, unlike in whole_number: "seed 13, 1500 frames" gives
        // 13. A number out of range fails here, and the search continues.
        if (ec == std::errc{} && end != first) return v;
    }
    return std::nullopt;
}

// Turns one line's words into an event; returns why the line is wrong, or nothing when it is right.
std::string parse_words(const std::vector<std::string> &w, script_event &out) {
    using k = platform::input_event::kind;
    std::string why;
    // Reads word i as a whole number; the first problem found is the one reported.
    auto integer = [&](std::size_t i) {
        int v = 0;
        // Once a problem is recorded, later reads return 0 and keep it, so the message names the
        // first bad word.
        if (!why.empty()) return v;
        if (i >= w.size())
            why = "missing argument";
        else if (!whole_number(w[i], v))
            why = "not a whole number: " + w[i];
        return v;
    };
    auto expect_args = [&](std::size_t n) {
        // n counts only the arguments after the frame word and the event word, hence n + 2.
        if (w.size() != n + 2) why = "expected " + std::to_string(n) + " argument(s)";
        return why.empty();
    };
    out.frame = integer(0);
    if (!why.empty()) return why;
    if (out.frame < 0) return "negative frame";
    if (w.size() < 2) return "missing event";
    const std::string &what = w[1];
    // A button event without a suffix is a press and release; "down" and "up" are each half of it.
    auto button = [&](k kind, const char *name) {
        if (!expect_args(1)) return;
        const int code = integer(2);
        // b is -1 for the bare name, 1 for the "down" form and 0 for "up". For example, "5 keyup
        // 32" gives {key, 32, 0}.
        out.event = {kind, code, what == name ? -1 : what.ends_with("down") ? 1 : 0};
    };
    if (what == "key" || what == "keydown" || what == "keyup") {
        button(k::key, "key");
    } else if (what == "click" || what == "mousedown" || what == "mouseup") {
        button(k::mouse_button, "click");
    } else if (what == "joy" || what == "joydown" || what == "joyup") {
        button(k::joy_button, "joy");
    } else if (what == "move") {
        if (!expect_args(2)) return why;
        const int x = integer(2), y = integer(3);
        out.event = {k::move, x, y};
    } else if (what == "joyaxis") {
        if (!expect_args(2)) return why;
        // expect_args(2) has already ensured four words, so w[2] and w[3] exist.
        if (w[2] != "x" && w[2] != "y") return "axis must be x or y";
        float v = 0;
        const auto [end, ec] = std::from_chars(w[3].data(), w[3].data() + w[3].size(), v);
        if (ec != std::errc{} || end != w[3].data() + w[3].size() || v < -1 || v > 1)
            return "axis value must be a number from -1 to 1";
        out.event = {k::joy_axis, w[2] == "x" ? 0 : 1, 0, v};
    } else if (what == "inactive") {
        if (!expect_args(1)) return why;
        out.event = {k::inactive, integer(2)};
        // The sign is checked only when the word read as a number, so a non-number keeps its own
        // message.
        if (why.empty() && out.event.a < 0) why = "negative count";
    } else if (what == "close") {
        if (!expect_args(0)) return why;
        out.event = {k::close};
    } else if (what == "joygone") {
        if (!expect_args(0)) return why;
        out.event = {k::joy_gone};
    } else {
        why = "unknown event " + what;
    }
    return why;
}

}  // namespace

// A '#' starts a comment that runs to the end of the line. Any bad line clears every event read so
// far and returns only the error, so a refused script yields no events.
script read_script(std::istream &in, const std::string &name) {
    script s;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            // Once a seed is found, later comments are not searched. A comment after an event
            // counts too.
            if (!s.seed) s.seed = seed_in(line.substr(hash + 1));
            line.erase(hash);
        }
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Blank and comment-only lines are skipped but still counted, so error line numbers match
        // the file.
        if (w.empty()) continue;
        script_event e;
        if (const std::string why = parse_words(w, e); !why.empty()) {
            s.events.clear();
            // The quoted line is the text with its comment already cut off: "5 key # 1" is shown
            // as "5 key ".
            s.error = name + ":" + std::to_string(number) + ": " + why + ": " + line;
            return s;
        }
        s.events.push_back(e);
    }
    return s;
}

// When the file cannot be opened, the result has no events and an error naming the path.
script read_script_file(const std::filesystem::path &file) {
    std::ifstream in(file);
    if (!in) {
        script s;
        s.error = "cannot read " + file.string();
        return s;
    }
    return read_script(in, file.string());
}

}  // namespace tools
