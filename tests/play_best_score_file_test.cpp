// The best-score file: its bytes, reading it at start-up and writing it at the end, the files that start
// every best at 0, and the writes that cannot land (a full disk, a folder that cannot be written, a
// temporary file left by a killed run), which leave the previous file whole.
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <csignal>
#include <fstream>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<unsigned char>;

using testing_support::bytes_of;
using testing_support::write_bytes;

// Twelve bytes holding three little-endian 32-bit bests, 1, 2 and 3, in the order of the players
// array. new_scores differs only in its first four bytes: E8 03 00 00 = 232 + 3·256 = 1000.
const bytes old_scores = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
const bytes new_scores = {0xE8, 0x03, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};  // 1000 in mini game 0

// Both paths are resolved against the working directory on every call, so they name the files of
// whichever folder the test has made current.
fs::path score_file() { return fs::current_path() / "data" / "hiscore.dat"; }
// The name a write is staged under; the tests check that it is gone after every write, whether the
// write landed or not.
fs::path temp_file() { return fs::current_path() / "data" / "hiscore.dat.tmp"; }

// True where this thread cannot write into the folder.
bool cannot_write_into(const fs::path &folder) {
    const fs::path probe = folder / "probe";
    // The temporary stream is closed at the end of this statement, before the check below. If it
    // cannot open, the put has no effect and no file appears.
    std::ofstream(probe).put('x');
    // Only existence is tested: a folder that lets the probe be created counts as writable.
    const bool wrote = fs::exists(probe);
    fs::remove(probe);
    return !wrote;
}

#if !defined(_WIN32)
// The file size limit lowered for as long as this lives: writes past it fail as on a full disk. (Windows
// has no such limit for a process.)
class full_disk {
  public:
    explicit full_disk(rlim_t room) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
        rlimit low = saved_;
        // Only the soft limit drops and the hard limit stays, so the destructor can raise it back
        // again.
        low.rlim_cur = room;
        setrlimit(RLIMIT_FSIZE, &low);
    }
    ~full_disk() {
        // Restores the limit first and the signal handler second, so the ignored SIGXFSZ covers
        // the whole time the low limit is in force.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};
#endif

}  // namespace

// Escape ends play in one frame and shutdown writes the file. Only dizzyburst, the second of the
// three, was set, so 1000 shows as E8 03 00 00 in bytes 4 to 7 and the other bests stay 0.
TEST(play_best_score_file, written_at_exit_as_three_little_endian_integers) {
    game g;
    players[mini::dizzyburst].best_score = 1000;
    g.backend().press_key(key_escape);
    g.frame();
    shutdown();
    EXPECT_EQ(bytes_of(g.dir() / "data" / "hiscore.dat"),
              (std::vector<unsigned char>{0, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0}));
}

TEST(play_best_score_file, read_at_start_up_negative_values_included) {
    testing_support::work_dir dir;
    // Fourteen bytes. The second integer, FF FF FF FF, reads as signed -1, and 10 27 00 00 = 16 +
    // 39·256 = 10000. The two bytes past the twelfth are ignored rather than making the file bad.
    write_bytes(dir.path() / "data" / "hiscore.dat",
                {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x27, 0, 0, 9, 9});
    testing_support::boot_here_past_splash();
    EXPECT_EQ(players[mini::saltburst].best_score, 1);
    EXPECT_EQ(players[mini::dizzyburst].best_score, -1);
    EXPECT_EQ(players[mini::bladeburst].best_score, 10000);
}

TEST(play_best_score_file, bad_files_start_every_best_at_zero) {
    struct {
        const char *name;
        void (*make)(const fs::path &);
    } cases[] = {
        {"missing", [](const fs::path &) {}},
        {"short",
         [](const fs::path &p) {
             write_bytes(p, {1, 0, 0, 0, 2, 0, 0});
         }},
        {"empty", [](const fs::path &p) { write_bytes(p, {}); }},
        {"directory", [](const fs::path &p) { fs::create_directory(p); }},
    };
    for (auto [name, make] : cases) {
        SCOPED_TRACE(name);
        testing_support::work_dir dir;
        make(dir.path() / "data" / "hiscore.dat");
        // Seeding 77 makes a 0 afterwards prove that the read reset every best, not that it left
        // them alone.
        for (player_tag &p : players) p.best_score = 77;
        // Argument 0 reads the file and 1 writes it, as the write tests below show.
        hiscore_file(0);
        for (const player_tag &p : players) EXPECT_EQ(p.best_score, 0);
    }
}

TEST(play_best_score_file, an_unreadable_file_starts_every_best_at_zero) {
    testing_support::work_dir dir;
    const fs::path file = dir.path() / "data" / "hiscore.dat";
    write_bytes(file, old_scores);
    fs::permissions(file, fs::perms::none);
    for (player_tag &p : players) p.best_score = 77;
    {
        testing_support::file_permissions_held as_a_player;
        // The skip is decided by actually trying to read, so the test runs only where the removed
        // permissions really stop a read.
        if (!as_a_player.held() || std::ifstream(file).good())
            GTEST_SKIP() << "the file stays readable here: root that cannot set its power aside, or Windows, "
                            "whose read-only mark leaves a file readable";
        hiscore_file(0);
    }
    for (const player_tag &p : players) EXPECT_EQ(p.best_score, 0);
}

TEST(play_best_score_file, a_file_of_any_length_below_twelve_bytes_starts_every_best_at_zero) {
    for (std::size_t length = 0; length <= 12; ++length) {
        SCOPED_TRACE(length);
        testing_support::work_dir dir;
        write_bytes(score_file(), bytes(old_scores.begin(), old_scores.begin() + length));
        for (player_tag &p : players) p.best_score = 77;
        hiscore_file(0);
        // Lengths 0 to 11 all give zeros, and only the full 12 bytes give 1, 2, 3.
        const std::array<int, 3> expected = length == 12 ? std::array{1, 2, 3} : std::array{0, 0, 0};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(players[i].best_score, expected[i]);
    }
}

TEST(play_best_score_file, survives_from_one_run_to_the_next) {
    testing_support::work_dir dir;
    {
        testing_support::boot_here_past_splash();
        // The scope ends after shutdown has written 4321, and the second boot must read it back
        // from the file.
        players[mini::bladeburst].best_score = 4321;
        shutdown();
    }
    testing_support::boot_here_past_splash();
    EXPECT_EQ(players[mini::bladeburst].best_score, 4321);
}

TEST(play_best_score_file, an_unwritable_place_ends_the_program_normally) {
    // Without a data folder the write has nowhere to go. The frame still returns false as for any
    // quit, and the write creates no folder.
    game g(game::options{.with_data = false});
    players[mini::saltburst].best_score = 5;
    g.backend().press_key(key_escape);
    EXPECT_FALSE(g.frame());
    shutdown();
    EXPECT_FALSE(fs::exists(g.dir() / "data"));
}

TEST(play_best_score_file, a_temporary_file_left_by_a_killed_run_is_never_read_and_never_blocks_a_write) {
    struct {
        const char *name;
        bytes left;
        fs::perms mode;
    } cases[] = {
        {"torn", {0xE8, 0x03}, fs::perms::owner_read | fs::perms::owner_write},
        {"empty", {}, fs::perms::owner_read | fs::perms::owner_write},
        {"whole but never renamed", {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}, fs::perms::owner_read},
        {"read-only", {7}, fs::perms::owner_read},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::work_dir dir;
        write_bytes(score_file(), old_scores);
        write_bytes(temp_file(), c.left);
        // The owner-read-only modes leave a leftover the owner cannot open for writing. The
        // expectations below still require the new bytes to land and the leftover to be gone.
        fs::permissions(temp_file(), c.mode);
        testing_support::boot_here_past_splash();
        // The boot reads 1 and 2 from hiscore.dat, never the 9s, 7 or E8 03 of the leftover.
        EXPECT_EQ(players[0].best_score, 1);
        EXPECT_EQ(players[1].best_score, 2);
        players[0].best_score = 1000;
        shutdown();
        EXPECT_EQ(bytes_of(score_file()), new_scores);
        EXPECT_FALSE(fs::exists(temp_file()));
    }
}

#if !defined(_WIN32)
TEST(play_best_score_file, a_write_that_cannot_land_keeps_the_previous_file_whole) {
    struct {
        const char *name;
        rlim_t room;  // bytes the disk takes before it is full
    } cases[] = {
        {"disk full before the first byte", 0},
        {"disk full after four bytes", 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        game g;
        write_bytes(score_file(), old_scores);
        // The bests become 1000, 2, 3, whose bytes are new_scores, so any landed write would be
        // visible.
        for (int i = 0; i < 3; ++i) players[i].best_score = i == 0 ? 1000 : i + 1;
        {
            // The inner scope restores the limit before the checks and before the second write.
            full_disk disk(c.room);
            hiscore_file(1);
        }
        EXPECT_EQ(bytes_of(score_file()), old_scores);
        EXPECT_FALSE(fs::exists(temp_file()));
        // Once there is room again, the next write lands.
        hiscore_file(1);
        EXPECT_EQ(bytes_of(score_file()), new_scores);
    }
}
#endif

TEST(play_best_score_file, a_directory_in_the_way_of_the_write_leaves_the_old_file_whole) {
    game g;
    const fs::path file = g.dir() / "data" / "hiscore.dat";
    const std::vector<unsigned char> old = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    write_bytes(file, old);
    fs::create_directory(g.dir() / "data" / "hiscore.dat.tmp");  // the write cannot land
    // 999 would change the first integer, so equal bytes prove nothing landed.
    players[mini::saltburst].best_score = 999;
    hiscore_file(1);
    EXPECT_EQ(bytes_of(file), old);
}

TEST(play_best_score_file, a_data_folder_that_cannot_be_written_keeps_the_previous_file_whole) {
    game g;
    write_bytes(score_file(), old_scores);
    for (int i = 0; i < 3; ++i) players[i].best_score = i == 0 ? 1000 : i + 1;
    const fs::path data = fs::current_path() / "data";
    // Read and search permissions alone let the files inside be read but not created.
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
    {
        testing_support::file_permissions_held as_a_player;
        if (!as_a_player.held() || !cannot_write_into(data)) {
            // The permissions are restored before skipping, so the folder is not left read-only.
            fs::permissions(data, fs::perms::owner_all);
            GTEST_SKIP()
                << "the folder stays writable here: root that cannot set its power aside, or Windows, "
                   "whose read-only mark keeps no file out of a folder";
        }
        hiscore_file(1);
    }
    // Restored before the checks, so that bytes_of and the second write see the normal folder.
    fs::permissions(data, fs::perms::owner_all);
    EXPECT_EQ(bytes_of(score_file()), old_scores);
    EXPECT_FALSE(fs::exists(temp_file()));
    // Once the folder can be written again, the next write lands.
    hiscore_file(1);
    EXPECT_EQ(bytes_of(score_file()), new_scores);
}
