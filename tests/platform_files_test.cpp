// Files on the game's backslash paths: kinds and sizes, little-endian integers read and written,
// reads past the end, and writes that fail leaving the previous file whole; on Windows, the command
// line's file names in UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/core/core.h"
#include "platform/core/host_files.h"

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<unsigned char>;

// Fixture for both the read and the write tests. Each test gets a fresh work_dir, and reset_files
// runs at its start and end, so file state the platform keeps from one test never reaches the
// next. The tests name files with relative paths: with slashes on disk, and with backslashes
// through the game's calls.
class files_dir : public testing::Test {
  protected:
    void SetUp() override {
        // Made before reset_files in SetUp and released after it in TearDown, the reverse order.
        dir_ = std::make_unique<testing_support::work_dir>(false);
        platform::reset_files();
    }
    void TearDown() override {
        platform::reset_files();
        dir_.reset();
    }

    // Binary mode keeps the bytes as given, with no newline translation. The default open mode
    // truncates any existing file, and empty content leaves an empty file.
    static void put(const fs::path &file, const bytes &content) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char *>(content.data()),
                  static_cast<std::streamsize>(content.size()));
    }
    // A file that cannot be opened yields an empty vector, since the iterator over a failed stream
    // starts at its end.
    static bytes contents(const fs::path &file) {
        std::ifstream in(file, std::ios::binary);
        return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Everything left in the folder, to show that no stray file stayed behind.
    static std::vector<std::string> listing(const fs::path &folder) {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        // directory_iterator gives no set order, so the names are sorted before they are compared
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::unique_ptr<testing_support::work_dir> dir_;
};

using files_read = files_dir;
using files_write = files_dir;

// Three little-endian 32-bit integers; the middle one is 0xE8 + 3 * 256 = 1000.
const bytes three_scores = {0, 0, 0, 0, 0xE8, 3, 0, 0, 0, 0, 0, 0};  // 0, 1000, 0

}  // namespace

TEST_F(files_read, kinds_and_sizes_of_backslash_paths) {
    fs::create_directories("data/deeper");
    put("data/hiscore.dat", three_scores);
    put("data/deeper/empty.bin", {});
    // Type 1 is a file, 2 a folder and 0 nothing there. Folders, missing paths and the empty path
    // all report size 0.
    struct {
        const char *path;
        int type;
        int size;
    } cases[] = {
        {"data\\hiscore.dat", 1, 12},
        {"data\\deeper\\empty.bin", 1, 0},
        {"data", 2, 0},
        {"data\\deeper", 2, 0},
        {"data\\missing.dat", 0, 0},
        {"missing\\hiscore.dat", 0, 0},
        {"", 0, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(file_type(c.path), c.type);
        EXPECT_EQ(file_size(c.path), c.size);
    }
    // host_path turns each backslash into a slash and leaves a path without any as it is.
    EXPECT_EQ(platform::host_path("data\\deeper\\empty.bin"), "data/deeper/empty.bin");
    EXPECT_EQ(platform::host_path("plain.txt"), "plain.txt");
}

TEST_F(files_read, a_whole_file_is_read_only_up_to_the_size_asked_for) {
    fs::create_directories("data/folder");
    put("data/hiscore.dat", three_scores);
    // Far larger than anything read whole, and no disk space taken: it must be refused unread.
    put("data/huge.sbr", {});
    // 1 << 34 bytes is 16 GiB, far above the 96 << 20 (96 MiB) limit tried below, so the file must
    // be refused by its size alone, without being read.
    fs::resize_file("data/huge.sbr", std::uintmax_t{1} << 34);
    // most is an upper bound on the bytes read. The 12-byte file comes back whole at 12 but is
    // refused, not cut short, at 11; nullopt stands for any refusal.
    struct {
        const char *path;
        std::size_t most;
        std::optional<bytes> read;
    } cases[] = {
        {"data\\hiscore.dat", SIZE_MAX, three_scores},
        {"data\\hiscore.dat", 12, three_scores},
        {"data\\hiscore.dat", 11, std::nullopt},
        {"data\\huge.sbr", std::size_t{96} << 20, std::nullopt},
        {"data\\missing.dat", SIZE_MAX, std::nullopt},
        {"data\\folder", SIZE_MAX, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " at most " + std::to_string(c.most));
        EXPECT_EQ(platform::read_whole_file(c.path, c.most), c.read);
    }
}

// Bytes as read: E8 03 00 00 is 1000, four FF is -1, 00 00 00 80 is INT_MIN and FF FF FF 7F is
// INT_MAX. The trailing 2A 01 is too short for an integer, so every later read gives 0.
TEST_F(files_read, integers_are_little_endian_and_signed_and_end_in_zeros) {
    fs::create_directory("data");
    put("data/ints.dat",
        {0xE8, 0x03, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x2A, 0x01});
    const stream s = read_file("data\\ints.dat");
    // Stream id 0 means the open failed; calls on such a stream give zeros and change nothing.
    ASSERT_NE(s.id, 0);
    EXPECT_EQ(read_int(s), 1000);
    EXPECT_EQ(read_int(s), -1);
    EXPECT_EQ(read_int(s), INT_MIN);
    EXPECT_EQ(read_int(s), INT_MAX);
    EXPECT_EQ(read_int(s), 0);  // two bytes left: not a whole integer
    EXPECT_EQ(read_int(s), 0);
    close_file(s);
    EXPECT_EQ(read_int(s), 0);  // a closed stream reads nothing

    // Two streams on one file keep their own places.
    const stream a = read_file("data\\ints.dat");
    const stream b = read_file("data\\ints.dat");
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(read_int(a), 1000);
    EXPECT_EQ(read_int(a), -1);
    EXPECT_EQ(read_int(b), 1000);
}

// A missing file, a folder and a file in a missing folder all open as stream 0. Writing to and
// closing that stream must create nothing, and ids never issued, negative ones included, read as
// 0.
TEST_F(files_read, what_cannot_be_read_gives_stream_zero_and_zeros) {
    fs::create_directory("data");
    for (const char *path : {"data\\missing.dat", "data", "nowhere\\hiscore.dat"}) {
        SCOPED_TRACE(path);
        const stream s = read_file(path);
        EXPECT_EQ(s.id, 0);
        EXPECT_EQ(read_int(s), 0);
        write_int(s, 5);
        close_file(s);
    }
    EXPECT_EQ(listing("data"), std::vector<std::string>{});
    for (std::int32_t id : {0, -3, 12345}) EXPECT_EQ(read_int(stream{id}), 0);
}

TEST_F(files_write, written_integers_land_as_exact_bytes_at_close) {
    fs::create_directory("data");
    // The 40-byte old file must become exactly the 12 written bytes, not 12 new bytes over 28 old
    // ones.
    put("data/hiscore.dat", bytes(40, 0x55));  // a longer old file is replaced, not overwritten in part
    const stream s = write_file("data\\hiscore.dat");
    ASSERT_NE(s.id, 0);
    write_int(s, 0);
    write_int(s, 1000);
    write_int(s, 0);
    close_file(s);
    EXPECT_EQ(contents("data/hiscore.dat"), three_scores);

    const stream t = write_file("data\\signed.dat");
    write_int(t, -2);
    write_int(t, INT_MIN);
    close_file(t);
    // Two's complement, little-endian: -2 is FE FF FF FF and INT_MIN is 00 00 00 80.
    EXPECT_EQ(contents("data/signed.dat"), (bytes{0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80}));

    // Written and read back through the game's own calls.
    const stream r = read_file("data\\signed.dat");
    EXPECT_EQ(read_int(r), -2);
    EXPECT_EQ(read_int(r), INT_MIN);
    close_file(r);
    // Only the two target names remain, so nothing written under a temporary name is left once the
    // streams are closed.
    EXPECT_EQ(listing("data"), (std::vector<std::string>{"hiscore.dat", "signed.dat"}));
}

TEST_F(files_write, a_write_with_nothing_written_leaves_an_empty_file) {
    fs::create_directory("data");
    put("data/hiscore.dat", three_scores);
    // A write stream closed with nothing written still replaces the old file, leaving it present
    // at size 0.
    close_file(write_file("data\\hiscore.dat"));
    EXPECT_EQ(file_type("data\\hiscore.dat"), 1);
    EXPECT_EQ(file_size("data\\hiscore.dat"), 0);
}

TEST_F(files_write, streams_only_go_the_way_they_were_opened) {
    fs::create_directory("data");
    put("data/hiscore.dat", three_scores);
    const stream r = read_file("data\\hiscore.dat");
    write_int(r, 77);  // ignored: a read stream writes nothing
    close_file(r);
    EXPECT_EQ(contents("data/hiscore.dat"), three_scores);

    const stream w = write_file("data\\other.dat");
    EXPECT_EQ(read_int(w), 0);
    write_int(w, 1);
    close_file(w);
    close_file(w);  // a second close does nothing
    EXPECT_EQ(contents("data/other.dat"), (bytes{1, 0, 0, 0}));
}

// Each case blocks the write in a different way. The data folder must then hold exactly the listed
// names, the old file must be unchanged, and any blocking folder must still be empty.
TEST_F(files_write, a_failed_write_leaves_the_previous_file_whole) {
    const bytes old = {7, 0, 0, 0, 8, 0, 0, 0, 9, 0, 0, 0};
    struct {
        const char *what;
        std::function<void()> arrange;
        std::vector<std::string> left;  // what the data folder holds afterwards
    } cases[] = {
        {"the temporary name is taken by a folder",
         [&] {
             fs::create_directory("data");
             put("data/hiscore.dat", old);
             fs::create_directory("data/hiscore.dat.tmp");
         },
         {"hiscore.dat", "hiscore.dat.tmp"}},
        {"the file's name is taken by a folder",
         [&] { fs::create_directories("data/hiscore.dat"); },
         {"hiscore.dat"}},
        {"no data folder", [] {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's files; remove_all on a missing path simply removes nothing.
        fs::remove_all("data");
        c.arrange();
        const stream s = write_file("data\\hiscore.dat");
        write_int(s, 1);
        write_int(s, 2);
        write_int(s, 3);
        close_file(s);
        // Only the no-folder case gets here: the write must not create the data folder, and the
        // target must still read as missing.
        if (!fs::exists("data")) {
            EXPECT_TRUE(c.left.empty());
            EXPECT_EQ(file_type("data\\hiscore.dat"), 0);
            continue;
        }
        EXPECT_EQ(listing("data"), c.left);
        // The first case leaves hiscore.dat a regular file with the old bytes; the second leaves
        // it a folder, which must stay empty.
        if (fs::is_regular_file("data/hiscore.dat")) {
            EXPECT_EQ(contents("data/hiscore.dat"), old);
        } else {
            EXPECT_TRUE(fs::is_empty("data/hiscore.dat"));  // the folder in its way is untouched
        }
        // A folder under the temporary name exists only in the first case and must be left empty.
        if (fs::exists("data/hiscore.dat.tmp")) {
            EXPECT_TRUE(fs::is_empty("data/hiscore.dat.tmp"));
        }
    }
}

// Whether the file was rewritten is judged by its inode. Writing a new file and renaming it over
// the old one gives a new inode, while a skipped write keeps the old one. file_id returns 0 when
// the file is gone.
TEST_F(files_write, the_same_bytes_over_the_unchanged_file_are_not_written_again) {
    // A save that would change nothing leaves the file alone (no new file renamed over it); a file
    // changed, replaced or removed since it was read or written is written whatever it held.
    fs::create_directory("data");
    auto save = [](std::int32_t second) {
        const stream s = write_file("data\\hiscore.dat");
        write_int(s, 0);
        write_int(s, second);
        write_int(s, 0);
        close_file(s);
    };
    auto file_id = [] {
        const std::optional<platform::file_identity> id = platform::identify_file("data/hiscore.dat");
        return id ? id->inode : 0;
    };
    save(1000);
    EXPECT_EQ(contents("data/hiscore.dat"), three_scores);
    const std::uint64_t written = file_id();
    save(1000);
    EXPECT_EQ(file_id(), written) << "the same bytes were written again";

    struct {
        const char *what;
        std::function<void()> change;
    } cases[] = {
        {"rewritten by someone else", [] { put("data/hiscore.dat", bytes(12, 9)); }},
        {"removed", [] { fs::remove("data/hiscore.dat"); }},
        {"replaced by an empty file",
         [] {
             fs::remove("data/hiscore.dat");
             put("data/hiscore.dat", {});
         }},
    };
    // Each case first saves 1000 so the platform knows the file's bytes. It then changes the file
    // behind the platform's back and saves the same 1000 again, which must still land on disk.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        save(1000);
        c.change();
        save(1000);
        EXPECT_EQ(contents("data/hiscore.dat"), three_scores);
    }

    // Read, then saved unchanged: not written; saved changed: written.
    platform::reset_files();
    const stream r = read_file("data\\hiscore.dat");
    close_file(r);
    const std::uint64_t read_one = file_id();
    save(1000);
    EXPECT_EQ(file_id(), read_one);
    save(2000);
    EXPECT_NE(file_id(), read_one);
    // 2000 is D0 07 in little-endian: 0xD0 + 7 * 256 = 208 + 1792.
    EXPECT_EQ(contents("data/hiscore.dat"), (bytes{0, 0, 0, 0, 0xD0, 7, 0, 0, 0, 0, 0, 0}));
}

#if defined(_WIN32)
// arguments_of_command_line skips the program name, keeps a quoted argument whole with its spaces
// and backslashes, and turns wide characters into UTF-8 bytes. A line holding only a quoted
// program path, or nothing at all, gives no arguments.
TEST(command_line, windows_arguments_come_from_the_wide_command_line_in_utf8) {
    struct {
        const wchar_t *line;
        std::vector<std::string> args;
    } cases[] = {
        {L"saltburst.exe --watch \"C:\\Users\\Jos\u00e9\\replays\\a b.sbr\"",
         {"--watch", "C:\\Users\\Jos\xc3\xa9\\replays\\a b.sbr"}},
        {L"saltburst.exe \u65e5\u672c.sbr", {"\xe6\x97\xa5\xe6\x9c\xac.sbr"}},
        {L"\"C:\\Program Files\\Saltburst\\saltburst.exe\"", {}},
        {L"", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.line)));
        EXPECT_EQ(platform::host::arguments_of_command_line(c.line), c.args);
    }
}
#endif
