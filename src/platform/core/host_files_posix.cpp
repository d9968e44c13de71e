// The file-system calls of the file layer on POSIX systems: names are bytes, writes land through
// fsync and rename.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/core.h"
#include "platform/core/host_files.h"

namespace platform {
namespace {

// Loops because write may take fewer bytes than asked; a zero or negative return is reported as
// failure, so the loop cannot spin on a write that makes no progress.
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
    // The folder is everything before the last slash: "a/b/c" gives "a/b", "/c" gives "/", and a
    // bare "c" gives ".".
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<file_identity> identify_file(const std::string &host_path) {
    struct stat st {};
    if (::stat(host_path.c_str(), &st) != 0) return std::nullopt;
    // Device and inode name the file; the modification time becomes nanoseconds, seconds times
    // 10^9 plus the nanosecond part.
    return file_identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                         static_cast<std::int64_t>(st.st_size),
                         std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

namespace host {

std::filesystem::path to_path(const std::string &name) { return name; }
std::string name_of(const std::filesystem::path &path) { return path.string(); }

std::FILE *open_file(const std::string &name, const char *mode) { return std::fopen(name.c_str(), mode); }

std::vector<std::string> program_arguments(int argc, char **argv) {
    // Names are bytes here, so the arguments after argv[0] are copied unchanged; with argc 0 the
    // range is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool replace_file(const std::string &path, const std::vector<unsigned char> &data) {
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    // O_EXCL with O_NOFOLLOW makes the open fail rather than write into a file or link that
    // appeared after the unlink.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The data is fsynced before the rename, so the new name never points at unflushed bytes; on
    // any failure the temporary file goes and the old file stays.
    const bool written = write_all(fd, data) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    flush_folder_of(path);
    return true;
}

bool make_folder(const std::filesystem::path &folder) {
    std::error_code ec;
    // Mode 0700 keeps the folder private to the owner; an existing folder also counts as success.
    return ::mkdir(folder.c_str(), 0700) == 0 || std::filesystem::is_directory(folder, ec);
}

// Making a file needs both write and search permission on the folder.
bool may_write_in(const std::filesystem::path &folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

}  // namespace host
}  // namespace platform
