// File operations on the game's backslash paths, and where those paths resolve. Reads go through a
// buffered stream; writes are collected and land in one piece at close_file, through a temporary file
// renamed over the old one, so that a failed or interrupted write leaves the previous file whole.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <utility>

#include "platform/core/core.h"
#include "platform/core/file_place.h"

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

bool write_all(int fd, const std::vector<unsigned char> &data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a finished rename last through a power cut: the folder's entry is flushed too.
void flush_folder_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Writes data to a temporary file beside path and renames it over path. A temporary file that an
// interrupted run left behind is never read; it is removed first, whatever its permissions, and made
// anew (never followed, should it be a link).
bool replace_file(const std::string &path, const std::vector<unsigned char> &data) {
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = write_all(fd, data) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    flush_folder_of(path);
    return true;
}

file_identity identify_of(const struct stat &st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::int64_t>(st.st_size),
            std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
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
    if (!replace_file(path, data)) return false;
    if (const std::optional<file_identity> file = identify_file(path)) remember(path, data, *file);
    return true;
}

// Makes the folder and the missing ones above it, private to the player as a data home should be.
bool make_folders(const fs::path &folder) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    const fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder && !make_folders(parent)) return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || fs::is_directory(folder, ec);
}

void tell_session_only() {
    place_state &p = places();
    if (std::exchange(p.told, true)) return;
    const std::string where =
        p.place.player.empty() ? std::string("no home folder") : p.place.player.string();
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
    if (!place.player.empty() && present(place.player / name)) return (place.player / name).string();
    if (!place.installed.empty() && (name.empty() || present(place.installed / name)))
        return (place.installed / name).string();
    if (!place.player.empty()) return (place.player / name).string();
    return (fs::path("data") / name).string();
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
        const fs::path target = p.place.player / f.data_name;
        if (make_folders(target.parent_path()) && land_at(target.string(), f.data)) {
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

std::optional<std::vector<unsigned char>> read_whole_file(std::string_view game_path) {
    if (const auto *kept = session_file(game_path)) return *kept;
    const std::string path = host_path(game_path);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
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
        path = (p.place.player / f.data_name).string();
    }
    known_files().erase(path);
    return ::unlink(path.c_str()) == 0;
}

std::vector<std::string> list_folder(std::string_view game_path) {
    const open_file f = file_to_write(game_path);
    std::vector<std::string> names;
    fs::path folder = f.path;
    if (!f.data_name.empty()) {
        const place_state &p = places();
        const std::string prefix = f.data_name + "/";
        for (const auto &[name, data] : p.session)
            if (name.starts_with(prefix) && name.find('/', prefix.size()) == std::string::npos)
                names.push_back(name.substr(prefix.size()));
        folder = p.place.player.empty() ? fs::path() : p.place.player / f.data_name;
    }
    std::error_code ec;
    if (!folder.empty())
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

std::optional<file_identity> identify_file(const std::string &host_path) {
    struct stat st {};
    if (::stat(host_path.c_str(), &st) != 0) return std::nullopt;
    return identify_of(st);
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
    struct stat st {};
    if (::stat(host_path(path).c_str(), &st) != 0) return 0;
    if (S_ISDIR(st.st_mode)) return 2;
    return 1;
}

int file_size(std::string_view path) {
    if (const auto *kept = platform::session_file(path)) return static_cast<int>(kept->size());
    struct stat st {};
    if (::stat(host_path(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<int>(st.st_size);
}

stream read_file(std::string_view path) {
    platform::open_file f;
    if (const auto *kept = platform::session_file(path)) {
        f.data = *kept;
        return platform::add(std::move(f));
    }
    f.path = host_path(path);
    struct stat st {};
    if (::stat(f.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stream{};
    std::ifstream in(f.path, std::ios::binary);
    if (!in) return stream{};
    f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return stream{};
    // Known only if the file did not change while it was read.
    const platform::file_identity before = platform::identify_of(st);
    if (platform::identify_file(f.path) == before) platform::remember(f.path, f.data, before);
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
