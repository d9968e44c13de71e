// The desktop's start-up decision on where the game's data files are read and written: the source
// tree's own data folder, or an installed one beside the executable with the player's XDG folder.
#include "platform/core/file_place.h"

#include <system_error>

#include "platform/core/host_files.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

// A data folder of the game: a folder with at least one of its OGG sounds in it.
bool holds_sounds(const fs::path &folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return false;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".ogg" && it->is_regular_file(ec)) return true;
    }
    return false;
}

// The XDG data home: $XDG_DATA_HOME when it is an absolute path (a relative one is to be ignored),
// else ~/.local/share; empty when neither can be had.
fs::path data_home(const place_survey &s) {
    if (!s.xdg_data_home.empty() && fs::path(s.xdg_data_home).is_absolute()) return s.xdg_data_home;
    if (!s.home.empty() && fs::path(s.home).is_absolute()) return fs::path(s.home) / ".local" / "share";
    return {};
}

}  // namespace

bool folder_writable(const fs::path &folder) {
    std::error_code ec;
    for (fs::path p = folder.lexically_normal(); !p.empty(); p = p.parent_path()) {
        const fs::file_status st = fs::status(p, ec);
        if (fs::exists(st)) {
            return fs::is_directory(st) && host::may_write_in(p);
        }
        if (p == p.parent_path()) break;
    }
    return false;
}

std::vector<fs::path> installed_data_candidates(const fs::path &also) {
    std::vector<fs::path> list = {fs::path("..") / "share" / program_folder,
                                  fs::path("..") / "share" / "games" / program_folder};
    if (!also.empty()) list.push_back(also);
    return list;
}

file_place choose_file_place(const place_survey &s) {
    if (s.app_data) {
        file_place place;
        place.working_dir = false;
        const fs::path beside = (s.exe_dir / "data").lexically_normal();
        if (holds_sounds(beside)) place.installed = beside;
        std::error_code ec;
        place.player = fs::exists(s.exe_dir / portable_marker, ec) ? beside : s.app_data->lexically_normal();
        place.player_writable = !place.player.empty() && s.writable && s.writable(place.player);
        return place;
    }
    const fs::path here = s.working_dir / "data";
    if (holds_sounds(here) && s.writable && s.writable(here)) return file_place{};

    file_place place;
    place.working_dir = false;
    for (const fs::path &relative : s.data_from_exe) {
        const fs::path candidate = (s.exe_dir / relative).lexically_normal();
        if (holds_sounds(candidate)) {
            place.installed = candidate;
            break;
        }
    }
    if (const fs::path home = data_home(s); !home.empty()) {
        place.player = (home / program_folder).lexically_normal();
        place.player_writable = s.writable && s.writable(place.player);
    }
    return place;
}

}  // namespace platform
