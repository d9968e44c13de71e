// A fuzz input as a file the game's loaders can open by name (an in-memory file rewritten each run), and
// a scratch working directory.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

class memory_file {
  public:
    memory_file() : fd_(memfd_create("fuzz-input", MFD_CLOEXEC)) {}
    ~memory_file() { ::close(fd_); }
    memory_file(const memory_file &) = delete;
    memory_file &operator=(const memory_file &) = delete;

    // Holds exactly these bytes; the path names it for this process.
    std::string hold(const std::uint8_t *data, std::size_t size) {
        if (::ftruncate(fd_, 0) != 0) return {};
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) return {};
            done += static_cast<std::size_t>(n);
        }
        return "/proc/self/fd/" + std::to_string(fd_);
    }

  private:
    int fd_;
};

// Makes an empty working directory of the fuzzer's own and moves into it, so that a boot reads no
// picture or sound from anywhere; `with_data` adds the data folder the best scores are written to.
inline void enter_scratch_directory(bool with_data) {
    std::string templ = (std::filesystem::temp_directory_path() / "saltburst-fuzz-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) std::abort();
    if (with_data) std::filesystem::create_directory(std::filesystem::path(templ) / "data");
    std::filesystem::current_path(templ);
}
