// File operations on the game's backslash paths, and where those paths resolve. Reads go through a
// buffered stream; writes are collected and land in one piece at close_file, through a temporary file
// renamed over the old one, so that a failed or interrupted write leaves the previous file whole.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "platform/core/core.h"
#include "platform/core/file_place.h"
#include "platform/core/host_files.h"

namespace fs = std::filesystem;

namespace platform {
namespace {

struct open_file {
    bool writing = false;
    std::string path;                 // host path of the file itself, when it is not placed
    std::string data_name;            // its name under a data folder placed away from here
    std::vector<unsigned char> data;  // what was read, or what is to be written
    std::size_t position = 0;
};

struct file_table {
    std::map<std::int32_t, open_file> files;
    std::int32_t next_id = 1;
};

file_table &table() {
    static file_table t;
    return t;
}

// The place the data folder resolves in, and the files written in it that could not reach a disk.
struct place_state {
    file_place place;
    std::map<std::string, std::vector<unsigned char>> session;  // by name under the data folder
    bool told = false;                                          // the session-only notice was given
};

place_state &places() {
    static place_state p;
    return p;
}

open_file *find(stream s) {
    auto it = table().files.find(s.id);
    return it == table().files.end() ? nullptr : &it->second;
}

stream add(open_file f) {
    const std::int32_t id = table().next_id++;
    table().files.emplace(id, std::move(f));
    return stream{id};
}

// What was last read from or landed in each host file, and the file as it was then. Landing the same
// bytes again over the unchanged file is skipped: the best scores are saved at every game over and on
// leaving a game, most games set no new best, and every save costs two flushes to the disk.
struct known_file {
    std::vector<unsigned char> data;
    file_identity file;
};

std::map<std::string, known_file> &known_files() {
    static std::map<std::string, known_file> known;
    return known;
}

void remember(const std::string &path, const std::vector<unsigned char> &data, const file_identity &file) {
    known_files()[path] = {data, file};
}

bool holds_already(const std::string &path, const std::vector<unsigned char> &data) {
    auto it = known_files().find(path);
    return it != known_files().end() && it->second.data == data && identify_file(path) == it->second.file;
}

// Writes the file unless it holds these bytes already; true when it holds them afterwards.
bool land_at(const std::string &path, const std::vector<unsigned char> &data) {
    if (holds_already(path, data)) return true;
    known_files().erase(path);
    if (!host::replace_file(path, data)) return false;
    if (const std::optional<file_identity> file = identify_file(path)) remember(path, data, *file);
    return true;
}

// Makes the folder and the missing ones above it, private to the player as a data home should be.
bool make_folders(const fs::path &folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !make_folders(parent)) return false;
    return host::make_folder(folder);
}

void tell_session_only() {
    place_state &p = places();
    if (std::exchange(p.told, true)) return;
    const std::string where =
        p.place.player.empty() ? std::string("no home folder") : host::name_of(p.place.player);
    std::fprintf(stderr,
                 "saltburst: nowhere to keep files (%s cannot be written); best scores last for this "
                 "session only\n",
                 where.c_str());
}

std::string with_host_separators(std::string_view game_path) {
    std::string path(game_path);
    for (char &c : path)
        if (c == '\\') c = '/';
    return path;
}

// The name under the data folder that a host path names ("" for the folder itself), when the data
// folder is placed elsewhere than the working directory.
std::optional<std::string> placed_name(const std::string &path) {
    if (places().place.working_dir) return std::nullopt;
    if (path == "data") return std::string();
    if (path.starts_with("data/")) return path.substr(5);
    return std::nullopt;
}

bool present(const fs::path &p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// The host file a placed name is read from: the player's own, else the installed one.
std::string read_path(const std::string &name) {
    const file_place &place = places().place;
    const fs::path file = host::to_path(name);
    if (!place.player.empty() && present(place.player / file)) return host::name_of(place.player / file);
    if (!place.installed.empty() && (name.empty() || present(place.installed / file)))
        return host::name_of(place.installed / file);
    if (!place.player.empty()) return host::name_of(place.player / file);
    return host::name_of(fs::path("data") / file);
}

const std::vector<unsigned char> *session_file(std::string_view game_path) {
    const std::optional<std::string> name = placed_name(with_host_separators(game_path));
    if (!name) return nullptr;
    auto it = places().session.find(*name);
    return it == places().session.end() ? nullptr : &it->second;
}

bool writes_dropped = false;

// Lands a written file: on disk where it can be, else in memory for the rest of the session. False
// when it could only be kept in memory, or not at all. A file not placed in the player's folder lands
// in its folder as it is, unless `make_folder`.
bool land(const open_file &f, bool make_folder = false) {
    if (writes_dropped) return true;
    if (f.data_name.empty()) {
        if (f.path.empty()) return false;
        const fs::path parent = fs::path(f.path).parent_path();
        if (make_folder && !parent.empty() && !make_folders(parent)) return false;
        return land_at(f.path, f.data);
    }
    place_state &p = places();
    if (p.place.player_writable) {
        const fs::path target = p.place.player / host::to_path(f.data_name);
        if (make_folders(target.parent_path()) && land_at(host::name_of(target), f.data)) {
            p.session.erase(f.data_name);
            return true;
        }
    }
    p.session[f.data_name] = f.data;
    tell_session_only();
    return false;
}

// A game path as close_file lands it: the host path, or the name under a placed data folder.
open_file file_to_write(std::string_view game_path) {
    open_file f;
    f.writing = true;
    f.path = with_host_separators(game_path);
    // A placed name always lands in the player's folder (or the session), never where it was read; the
    // data folder itself is no file to write.
    if (const auto name = placed_name(f.path)) {
        f.data_name = *name;
        f.path.clear();
    }
    return f;
}

}  // namespace

std::string host_path(std::string_view game_path) {
    std::string path = with_host_separators(game_path);
    if (const std::optional<std::string> name = placed_name(path)) return read_path(*name);
    return path;
}

void reset_files() {
    table() = file_table{};
    places() = place_state{};
    known_files().clear();
    writes_dropped = false;
}

void drop_writes(bool on) { writes_dropped = on; }

std::optional<std::vector<unsigned char>> read_whole_file(std::string_view game_path, std::size_t most) {
    if (const auto *kept = session_file(game_path))
        return kept->size() <= most ? std::optional(*kept) : std::nullopt;
    const fs::path path = host::to_path(host_path(game_path));
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || size > most) return std::nullopt;
    // Read with the size known (a file that grows meanwhile is read as far as it was): a stream reports
    // a failure of the file as a state, never throws.
    std::vector<unsigned char> data(static_cast<std::size_t>(size));
    std::ifstream in(path, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char *>(data.data()), static_cast<std::streamsize>(data.size())))
        return std::nullopt;
    return data;
}

bool write_whole_file(std::string_view game_path, std::span<const unsigned char> bytes) {
    open_file f = file_to_write(game_path);
    f.data.assign(bytes.begin(), bytes.end());
    return land(f, true);
}

bool remove_file(std::string_view game_path) {
    if (writes_dropped) return true;
    const open_file f = file_to_write(game_path);
    std::string path = f.path;
    if (!f.data_name.empty()) {
        place_state &p = places();
        if (p.session.erase(f.data_name) > 0) return true;
        if (p.place.player.empty()) return false;
        path = host::name_of(p.place.player / host::to_path(f.data_name));
    }
    known_files().erase(path);
    std::error_code ec;
    return fs::remove(host::to_path(path), ec);
}

std::vector<std::string> list_folder(std::string_view game_path) {
    const open_file f = file_to_write(game_path);
    std::vector<std::string> names;
    fs::path folder = host::to_path(f.path);
    if (!f.data_name.empty()) {
        const place_state &p = places();
        const std::string prefix = f.data_name + "/";
        for (const auto &[name, data] : p.session)
            if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos)
                names.push_back(name.substr(prefix.size()));
        folder = p.place.player.empty() ? fs::path() : p.place.player / host::to_path(f.data_name);
    }
    std::error_code ec;
    if (!folder.empty())
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) names.push_back(host::name_of(it->path().filename()));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

void use_file_place(const file_place &place) {
    places().place = place;
    places().session.clear();
    if (!place.working_dir && !place.player_writable) tell_session_only();
}

const file_place &current_file_place() { return places().place; }

std::vector<fs::path> data_folders() {
    const file_place &place = places().place;
    if (place.working_dir) {
        std::error_code ec;
        return {fs::current_path(ec) / "data"};
    }
    std::vector<fs::path> folders;
    if (!place.installed.empty()) folders.push_back(place.installed);
    if (!place.player.empty()) folders.push_back(place.player);
    return folders;
}

}  // namespace platform

using platform::find;
using platform::host_path;

int file_type(std::string_view path) {
    if (platform::session_file(path)) return 1;
    std::error_code ec;
    const fs::file_status st = fs::status(platform::host::to_path(host_path(path)), ec);
    if (!fs::exists(st)) return 0;
    if (fs::is_directory(st)) return 2;
    return 1;
}

int file_size(std::string_view path) {
    if (const auto *kept = platform::session_file(path)) return static_cast<int>(kept->size());
    std::error_code ec;
    const fs::path file = platform::host::to_path(host_path(path));
    if (!fs::is_regular_file(file, ec)) return 0;
    const std::uintmax_t size = fs::file_size(file, ec);
    return ec ? 0 : static_cast<int>(size);
}

stream read_file(std::string_view path) {
    platform::open_file f;
    if (const auto *kept = platform::session_file(path)) {
        f.data = *kept;
        return platform::add(std::move(f));
    }
    f.path = host_path(path);
    const fs::path file = platform::host::to_path(f.path);
    std::error_code ec;
    const std::optional<platform::file_identity> before = platform::identify_file(f.path);
    if (!before || !fs::is_regular_file(file, ec)) return stream{};
    std::ifstream in(file, std::ios::binary);
    if (!in) return stream{};
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return stream{};
    // Known only if the file did not change while it was read.
    if (platform::identify_file(f.path) == before) platform::remember(f.path, f.data, *before);
    return platform::add(std::move(f));
}

stream write_file(std::string_view path) { return platform::add(platform::file_to_write(path)); }

std::int32_t read_int(stream s) {
    platform::open_file *f = find(s);
    if (!f || f->writing || f->data.size() - f->position < 4) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(f->data[f->position + i]) << (8 * i);
    f->position += 4;
    return static_cast<std::int32_t>(v);
}

void write_int(stream s, std::int32_t value) {
    platform::open_file *f = find(s);
    if (!f || !f->writing) return;
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) f->data.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void close_file(stream s) {
    platform::open_file *f = find(s);
    if (!f) return;
    if (f->writing) platform::land(*f);
    platform::table().files.erase(s.id);
}
