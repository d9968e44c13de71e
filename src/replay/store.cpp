// The player's replay folder: naming, writing with the game's atomic write, and keeping the last 20
// games and each mini game's best.
#include "replay/store.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <map>
#include <optional>

#include "platform/core/core.h"

namespace replay {
namespace {

// Indexed by mini game, these names both build file names and recognise them. Renaming one hides
// older files from listing and pruning.
constexpr per_mini_game<const char *> mini_names = {{{"saltburst", "dizzyburst", "bladeburst"}}};
constexpr const char *suffix = ".sbr";

std::string game_path(const std::string &name) { return std::string(replay_folder) + "\\" + name; }

// A range that runs past the end returns false, so callers need no length check of their own. A
// count of zero is true.
bool digits(const std::string &s, std::size_t from, std::size_t count) {
    if (from + count > s.size()) return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                       s.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Returns none when the file can't be read; otherwise it returns whatever decode_header left in
// its replay.
std::optional<recording> header_of(const std::string &name) {
    const std::optional<std::vector<unsigned char>> bytes =
        platform::read_whole_file(game_path(name), max_file_size);
    if (!bytes) return std::nullopt;
    read_result r = decode_header(*bytes);
    return std::move(r.replay);
}

}  // namespace

// The date is read as time_t seconds and stamped in local time. For example, "20250131-203015" is
// followed by "-dizzyburst-1840.sbr".
std::string file_name_for(const recording &r) {
    const auto when = static_cast<std::time_t>(r.date);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return std::string(stamp) + "-" + mini_names[r.mini_game] + "-" + std::to_string(r.score) + suffix;
}

bool kept_name(const std::string &name) {
    // DATE-TIME-MINI-SCORE.sbr, or with -N before .sbr when the name was taken.
    if (!name.ends_with(suffix) || !digits(name, 0, 8) || name.size() < 16 || name[8] != '-' ||
        !digits(name, 9, 6) || name[15] != '-')
        return false;
    // Once position 15 is '-' and the name ends in ".sbr", it has at least 20 characters, so this
    // length never underflows. For "…-dizzyburst-1840-2.sbr", rest is "dizzyburst-1840-2", the
    // score is "1840" and taken is "2".
    const std::string rest = name.substr(16, name.size() - 16 - 4);
    for (const char *mini : mini_names) {
        const std::string m = std::string(mini) + "-";
        if (!rest.starts_with(m)) continue;
        const std::string numbers = rest.substr(m.size());
        const std::size_t dash = numbers.find('-');
        const std::string score = numbers.substr(0, dash);
        // With no second dash the name is the first of its kind. A third dash, as in "1840-2-3",
        // makes taken fail the digit test.
        const std::string taken = dash == std::string::npos ? "1" : numbers.substr(dash + 1);
        return !score.empty() && digits(score, 0, score.size()) && !taken.empty() &&
               digits(taken, 0, taken.size());
    }
    return false;
}

std::string keep_recording(const recording &r) {
    const std::vector<std::string> before = platform::list_folder(replay_folder);
    const std::string first = file_name_for(r);
    std::string name = first;
    // Tries "-2", "-3" and so on against the listing made before writing. On a failed write the
    // name is cleared, but pruning still runs.
    for (int n = 2; std::find(before.begin(), before.end(), name) != before.end(); ++n)
        name = first.substr(0, first.size() - 4) + "-" + std::to_string(n) + suffix;
    if (!platform::write_whole_file(game_path(name), encode(r))) name.clear();

    std::vector<std::string> ours;
    // Listed after the write, so the new file counts. Names we don't recognise are never touched.
    for (const std::string &n : platform::list_folder(replay_folder))
        if (kept_name(n)) ours.push_back(n);
    // Every name begins with the fixed-width digit stamp, so name order is oldest first and the
    // tail is the most recent.
    std::sort(ours.begin(), ours.end());
    std::vector<std::string> keep(
        ours.end() - static_cast<std::ptrdiff_t>(std::min(ours.size(), kept_recent)), ours.end());
    // The best of each mini game: the highest score, the first to make it.
    std::map<mini, std::pair<std::int32_t, std::string>> best;
    // Oldest first and replaced only by a strictly higher score, so the first game to reach a
    // score stays best. Unreadable headers can't be best.
    for (const std::string &n : ours) {
        const std::optional<recording> h = header_of(n);
        if (!h) continue;
        auto it = best.find(h->mini_game);
        if (it == best.end() || h->score > it->second.first) best[h->mini_game] = {h->score, n};
    }
    // A best already among the recent is pushed again; the duplicate is harmless.
    for (const auto &[mini, b] : best) keep.push_back(b.second);
    for (const std::string &n : ours)
        if (std::find(keep.begin(), keep.end(), n) == keep.end()) platform::remove_file(game_path(n));
    return name;
}

std::vector<stored_recording> stored_recordings() {
    std::vector<stored_recording> out;
    std::vector<std::string> names = platform::list_folder(replay_folder);
    // Sorting in reverse puts the newest first. Files that fail the name test or whose headers
    // can't be read are left out.
    std::sort(names.rbegin(), names.rend());
    for (const std::string &n : names) {
        if (!kept_name(n)) continue;
        if (std::optional<recording> h = header_of(n)) out.push_back({n, std::move(*h)});
    }
    return out;
}

}  // namespace replay
