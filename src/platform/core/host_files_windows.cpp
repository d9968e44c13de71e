// The file-system calls of the file layer on Windows: UTF-8 names through the wide calls, writes that
// land through a flushed temporary file moved over the old one, and the command line in UTF-8.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/core/core.h"
#include "platform/core/host_files.h"

namespace platform {
namespace {

// A handle closed when this goes.
struct handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    handle(const handle &) = delete;
    handle &operator=(const handle &) = delete;
    explicit handle(HANDLE value) : h(value) {}
    ~handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    bool close() { return CloseHandle(std::exchange(h, INVALID_HANDLE_VALUE)) != 0; }
};

std::wstring wide(const std::string &name) { return host::to_path(name).wstring(); }

bool write_all(HANDLE h, const std::vector<unsigned char> &data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
        DWORD n = 0;
        if (!WriteFile(h, data.data() + done, chunk, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

// Removes a file even when it is marked read-only.
void remove_file(const std::wstring &name) {
    SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(name.c_str());
}

}  // namespace

std::optional<file_identity> identify_file(const std::string &host_path) {
    // Folders open too (backup semantics); reading the attributes needs no access to the contents.
    handle f(CreateFileW(wide(host_path).c_str(), FILE_READ_ATTRIBUTES,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (f.h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(f.h, &info)) return std::nullopt;
    const auto join = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
    // The last write in 100 ns steps since 1601.
    const std::uint64_t written =
        join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
    return file_identity{info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
                         static_cast<std::int64_t>(join(info.nFileSizeHigh, info.nFileSizeLow)),
                         static_cast<std::int64_t>(written) * 100};
}

namespace host {

std::filesystem::path to_path(const std::string &name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string name_of(const std::filesystem::path &path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

std::vector<std::string> arguments_of_command_line(const wchar_t *line) {
    std::vector<std::string> args;
    int count = 0;
    // An empty line would be split into this program's own path: there is nothing after the name.
    if (line == nullptr || *line == 0) return args;
    wchar_t **split = CommandLineToArgvW(line, &count);
    if (split == nullptr) return args;
    for (int i = 1; i < count; ++i) args.push_back(name_of(std::filesystem::path(split[i])));
    LocalFree(split);
    return args;
}

std::vector<std::string> program_arguments(int argc, char **argv) {
    std::vector<std::string> args = arguments_of_command_line(GetCommandLineW());
    // Should the wide line somehow not split as argv did, argv's own (narrow) arguments are kept.
    if (args.size() != static_cast<std::size_t>(argc > 0 ? argc - 1 : 0))
        args.assign(argv + (argc > 0 ? 1 : 0), argv + argc);
    return args;
}

std::FILE *open_file(const std::string &name, const char *mode) {
    if (mode[0] != 'r') {
        const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
        return _wfopen(wide(name).c_str(), wide_mode.c_str());
    }
    // A file being read (a music track streams for as long as it plays) may still be replaced or
    // removed meanwhile, as on other systems: the reader keeps what it opened.
    const HANDLE h =
        CreateFileW(wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE *f = _fdopen(fd, "rb");
    if (f == nullptr) _close(fd);
    return f;
}

bool replace_file(const std::string &path, const std::vector<unsigned char> &data) {
    const std::wstring target = wide(path);
    const std::wstring temp = wide(path + ".tmp");
    remove_file(temp);
    // CREATE_NEW makes the file anew or fails: nothing left in its place is written through.
    handle f(
        CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f.h == INVALID_HANDLE_VALUE) return false;
    const bool written = write_all(f.h, data) && FlushFileBuffers(f.h);
    const bool closed = f.close();
    // The move is flushed to the disk before it returns.
    if (!written || !closed ||
        !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        remove_file(temp);
        return false;
    }
    return true;
}

// The player's folders under the user's profile are the user's own already; a new folder takes them on.
bool make_folder(const std::filesystem::path &folder) {
    std::error_code ec;
    return CreateDirectoryW(folder.c_str(), nullptr) || std::filesystem::is_directory(folder, ec);
}

// Windows grants writing by access lists that no mode bits show: a file is made and dropped to learn it.
bool may_write_in(const std::filesystem::path &folder) {
    const std::filesystem::path probe =
        folder / (L".saltburst-probe-" + std::to_wstring(GetCurrentProcessId()));
    handle f(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                         nullptr));
    return f.h != INVALID_HANDLE_VALUE;
}

}  // namespace host
}  // namespace platform
