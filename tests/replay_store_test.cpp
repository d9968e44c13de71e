// The player's replay folder: each recording lands whole under a name of its own, and the folder keeps
// the 20 most recent games and each mini game's best, leaving files not of ours alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "harness.h"
#include "replay/store.h"

namespace fs = std::filesystem;

namespace {

class replay_store : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<testing_support::work_dir>(true);
        platform::reset_files();
    }
    void TearDown() override {
        platform::reset_files();
        dir_.reset();
    }
    static std::set<std::string> folder() {
        std::set<std::string> names;
        for (const auto &e : fs::directory_iterator("data/replays"))
            names.insert(e.path().filename().string());
        return names;
    }

  private:
    std::unique_ptr<testing_support::work_dir> dir_;
};

// A game's recording as the folder sees it: when it began, its mini game and score.
replay::recording game_at(std::int64_t minute, mini which, std::int32_t score) {
    replay::recording r;
    r.game_version = replay::game_version();
    r.mini_game = which;
    r.date = 1735689600 + 60 * minute;
    r.score = score;
    r.frames = 1;
    r.checks = {0};
    return r;
}

}  // namespace

TEST(replay_names, a_name_says_when_which_mini_game_and_what_score) {
    replay::recording r = game_at(0, mini::dizzyburst, 1840);
    const std::string name = replay::file_name_for(r);
    EXPECT_EQ(name.size(), std::string("20250101-000000-dizzyburst-1840.sbr").size());
    EXPECT_TRUE(name.ends_with("-dizzyburst-1840.sbr")) << name;
    struct {
        const char *name;
        bool ours;
    } cases[] = {
        {"20250131-203015-dizzyburst-1840.sbr", true},   {"20250131-203015-saltburst-0-2.sbr", true},
        {"20250131-203015-bladeburst-7.sbr", true},      {"my-best-game.sbr", false},
        {"20250131-203015-dizzyburst-.sbr", false},      {"20250131-203015-tetris-5.sbr", false},
        {"20250131-203015-dizzyburst-5.sbr.tmp", false}, {"2025013-203015-dizzyburst-5.sbr", false},
    };
    for (const auto &c : cases) EXPECT_EQ(replay::kept_name(c.name), c.ours) << c.name;
}

TEST_F(replay_store, the_folder_keeps_the_last_twenty_games_and_each_mini_games_best) {
    fs::create_directories("data/replays");
    std::ofstream("data/replays/my-best-game.sbr") << "kept by the player";
    // Game 3 is the best "Bladeburst!"; game 5 the best "Saltburst!" until game 30 makes the same score
    // (the first to make it stays the best); "Dizzyburst!" is played only late.
    std::vector<std::string> names;
    for (int i = 1; i <= 32; ++i) {
        const mini which = i == 3 ? mini::bladeburst : i > 25 ? mini::dizzyburst : mini::saltburst;
        const std::int32_t score = i == 3 ? 5000 : (i == 5 || i == 30) ? 900 : i;
        names.push_back(replay::keep_recording(game_at(i, which, score)));
        ASSERT_FALSE(names.back().empty());
    }
    std::set<std::string> expected(names.end() - 20, names.end());
    expected.insert(names[2]);
    expected.insert(names[4]);
    expected.insert("my-best-game.sbr");
    EXPECT_EQ(folder(), expected);

    const std::vector<replay::stored_recording> listed = replay::stored_recordings();
    ASSERT_EQ(listed.size(), 22u);
    EXPECT_EQ(listed.front().name, names.back());  // newest first
    EXPECT_EQ(listed.back().name, names[2]);
    EXPECT_EQ(listed.back().header.score, 5000);
}

TEST_F(replay_store, a_name_taken_gets_a_number_and_no_recording_is_lost) {
    const replay::recording r = game_at(0, mini::saltburst, 10);
    const std::string first = replay::keep_recording(r);
    const std::string second = replay::keep_recording(r);
    EXPECT_NE(first, second);
    EXPECT_TRUE(second.ends_with("-10-2.sbr")) << second;
    EXPECT_EQ(folder().size(), 2u);
}

TEST_F(replay_store, damaged_and_foreign_recordings_count_as_no_best) {
    fs::create_directories("data/replays");
    // An old version's best, and a damaged file under one of our names: neither is a best to keep.
    replay::recording old = game_at(0, mini::saltburst, 99999);
    old.game_version = "0.1";
    const std::vector<unsigned char> bytes = replay::encode(old);
    std::ofstream("data/replays/20240101-000000-saltburst-99999.sbr", std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::ofstream("data/replays/20240101-000001-saltburst-7.sbr") << "not a replay";
    for (int i = 1; i <= 20; ++i) replay::keep_recording(game_at(i, mini::dizzyburst, i));
    const std::set<std::string> left = folder();
    EXPECT_EQ(left.size(), 20u);
    EXPECT_FALSE(left.contains("20240101-000000-saltburst-99999.sbr"));
    EXPECT_FALSE(left.contains("20240101-000001-saltburst-7.sbr"));
    EXPECT_TRUE(replay::stored_recordings().size() == 20u);
}

TEST_F(replay_store, nothing_is_written_while_writes_are_dropped) {
    platform::drop_writes(true);
    EXPECT_FALSE(replay::keep_recording(game_at(0, mini::saltburst, 1)).empty());
    platform::drop_writes(false);
    EXPECT_FALSE(fs::exists("data/replays"));
}
