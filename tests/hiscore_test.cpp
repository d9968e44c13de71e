// The best-score file: its bytes, the bad files that start every best at 0, and safe writing.
#include <fstream>
#include <iterator>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

// A missing or unopenable file gives an empty vector, because the stream yields no characters.
std::vector<unsigned char> bytes_of(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path &p, const std::vector<unsigned char> &bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// A fresh working directory has no best-score file, so every best starts at 0 and only the
// dizzyburst slot changes.
TEST(hiscore, written_at_exit_as_three_little_endian_integers) {
    game g;
    players[mini::dizzyburst].best_score = 1000;
    g.backend().press_key(key_escape);
    g.frame();
    shutdown();
    // 1000 is 0x03E8, so the second four-byte slot holds E8 03 00 00, low byte first.
    EXPECT_EQ(bytes_of(g.dir() / "data" / "hiscore.dat"),
              (std::vector<unsigned char>{0, 0, 0, 0, 0xE8, 0x03, 0, 0, 0, 0, 0, 0}));
}

TEST(hiscore, read_at_start_up_negative_values_included) {
    testing_support::work_dir dir;
    // FF FF FF FF reads back as -1 and 10 27 00 00 as 10000; the two bytes after the first twelve
    // change nothing.
    write_bytes(dir.path() / "data" / "hiscore.dat",
                {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0x27, 0, 0, 9, 9});
    testing_support::boot_here_past_splash();
    EXPECT_EQ(players[mini::saltburst].best_score, 1);
    EXPECT_EQ(players[mini::dizzyburst].best_score, -1);
    EXPECT_EQ(players[mini::bladeburst].best_score, 10000);
}

TEST(hiscore, bad_files_start_every_best_at_zero) {
    struct {
        const char *name;
        void (*make)(const fs::path &);
    } cases[] = {
        {"missing", [](const fs::path &) {}},
        {"short",
         [](const fs::path &p) {
             // Seven bytes, fewer than the twelve that three integers need.
             write_bytes(p, {1, 0, 0, 0, 2, 0, 0});
         }},
        {"empty", [](const fs::path &p) { write_bytes(p, {}); }},
        {"directory", [](const fs::path &p) { fs::create_directory(p); }},
        {"unreadable",
         [](const fs::path &p) {
             write_bytes(p, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
             // With no permissions the file still exists, but only an account that reads past
             // permissions can open it.
             fs::permissions(p, fs::perms::none);
         }},
    };
    for (auto [name, make] : cases) {
        SCOPED_TRACE(name);
        testing_support::work_dir dir;
        const fs::path file = dir.path() / "data" / "hiscore.dat";
        make(file);
        // Under root the unreadable case cannot be made, so it is skipped rather than failed.
        if (std::string(name) == "unreadable" && std::ifstream(file).good()) continue;  // root reads anything
        // 77 is any nonzero value, so a read that leaves the bests untouched is caught.
        for (player_tag &p : players) p.best_score = 77;
        hiscore_file(0);
        for (const player_tag &p : players) EXPECT_EQ(p.best_score, 0);
    }
}

TEST(hiscore, an_unwritable_place_ends_the_program_normally) {
    // Without the data folder, the write at exit has nowhere to land.
    game g(game::options{.with_data = false});
    players[mini::saltburst].best_score = 5;
    g.backend().press_key(key_escape);
    EXPECT_FALSE(g.frame());
    shutdown();
    EXPECT_FALSE(fs::exists(g.dir() / "data"));
}

TEST(hiscore, a_failed_write_leaves_the_old_file_whole) {
    game g;
    const fs::path file = g.dir() / "data" / "hiscore.dat";
    const std::vector<unsigned char> old = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    write_bytes(file, old);
    // A directory standing at the temporary name makes the write fail before it can replace the
    // old file.
    fs::create_directory(g.dir() / "data" / "hiscore.dat.tmp");  // the write cannot land
    players[mini::saltburst].best_score = 999;
    hiscore_file(1);
    EXPECT_EQ(bytes_of(file), old);
}

// Both boots share one working directory, so the second run reads what the first run wrote at
// shutdown.
TEST(hiscore, survives_from_one_run_to_the_next) {
    testing_support::work_dir dir;
    {
        testing_support::boot_here_past_splash();
        players[mini::bladeburst].best_score = 4321;
        shutdown();
    }
    testing_support::boot_here_past_splash();
    EXPECT_EQ(players[mini::bladeburst].best_score, 4321);
}
