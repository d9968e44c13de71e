// A scratch working directory for running the game from, with the game's sound files linked in.
#include "work_dir.h"

#include <stdlib.h>

#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace tools {

// An empty path means no folder was made; work_dir treats an empty path as having nothing to set
// up or remove.
fs::path make_scratch_folder(const std::string &prefix) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    if (ec) return {};
#if defined(_WIN32)
    // No mkdtemp here: random names until one is new (create_directory makes none that exists).
    std::random_device random;
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    // create_directory returns false without an error when the name already exists, so the loop
    // tries another name. Any real error gives up at once, and 100 taken names give up too.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix + "-";
        for (int i = 0; i < 6; ++i) name += letters[random() % letters.size()];
        if (fs::create_directory(temp / name, ec)) return temp / name;
        if (ec) return {};
    }
    return {};
#else
    // mkdtemp rewrites the XXXXXX in place, which is why it gets the string's writable buffer.
    std::string templ = (temp / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(templ.data()) == nullptr) return {};
    return templ;
#endif
}

void remove_tree(const fs::path &folder) {
    std::error_code ec;
    std::vector<fs::path> entries;  // each folder before what it holds
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    // Going in reverse empties each folder before removing it, since remove deletes only empty
    // folders. Errors are ignored.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) fs::remove(*it, ec);
    fs::remove(folder, ec);
}

void link_sounds(const fs::path &data, const fs::path &into) {
    std::error_code ec;
    // Without a source folder, the target folder is left empty.
    if (!fs::is_directory(data, ec)) return;
    for (const auto &entry : fs::directory_iterator(data, ec)) {
        if (entry.path().extension() != ".ogg") continue;
        const fs::path to = into / entry.path().filename();
        // The link points at an absolute path, so it resolves from any working directory. Where a
        // link cannot be made, the file is copied instead.
        fs::create_symlink(fs::absolute(entry.path()), to, ec);
        if (ec) fs::copy_file(entry.path(), to, ec);
    }
}

// If no scratch folder could be made, path_ stays empty and no data folder is created.
work_dir::work_dir(const fs::path &data, const std::string &prefix) : path_(make_scratch_folder(prefix)) {
    if (path_.empty()) return;
    std::error_code ec;
    fs::create_directory(path_ / "data", ec);
    link_sounds(data, path_ / "data");
}

work_dir::~work_dir() {
    if (!path_.empty()) remove_tree(path_);
}

// The error code is ignored, so calling this with no score file present does nothing.
void work_dir::forget_scores() {
    std::error_code ec;
    fs::remove(path_ / "data" / "hiscore.dat", ec);
}

}  // namespace tools
