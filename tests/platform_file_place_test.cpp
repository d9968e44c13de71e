// Where the desktop game finds its files: the start-up decision over scratch folders laid out as a
// source tree, an install and a player's home, and the reads and writes that follow it.
#include <gtest/gtest.h>
#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "harness.h"
#include "platform/core/core.h"
#include "platform/core/file_place.h"

namespace fs = std::filesystem;
using platform::file_place;
using platform::place_survey;

namespace {

using bytes = std::vector<unsigned char>;

// Creating the parent folders first lets any nested path be written in one call. The stream is a
// temporary, so it is closed and flushed before the next statement. The empty default makes a bare
// marker file, such as portable.txt, or a file that blocks a folder from being made.
void put(const fs::path &file, const std::string &content = "") {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// Reads in binary, so bytes pass through untranslated. A missing file leaves the stream failed,
// which yields an empty vector.
bytes contents(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file under a folder, relative to it.
std::vector<std::string> files_under(const fs::path &folder) {
    // A missing folder gives an empty list, because the directory iterator would throw on it. The
    // sort and generic_string make comparisons independent of directory order and path separator.
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto &e : fs::recursive_directory_iterator(folder))
        if (!e.is_directory()) names.push_back(fs::relative(e.path(), folder).generic_string());
    std::sort(names.begin(), names.end());
    return names;
}

// Goes through the game's own stream calls with its backslash path, so the active file place
// decides where the bytes land. The expectations below show each value stored as four
// little-endian bytes: 1000 becomes E8 03 00 00 and -2 becomes FE FF FF FF.
void write_scores(std::array<std::int32_t, 3> scores) {
    const stream s = write_file("data\\hiscore.dat");
    for (std::int32_t v : scores) write_int(s, v);
    close_file(s);
}

// The array is zero-initialised. The tests expect all zeros back when no score file exists yet.
std::array<std::int32_t, 3> read_scores() {
    const stream s = read_file("data\\hiscore.dat");
    std::array<std::int32_t, 3> scores{};
    for (std::int32_t &v : scores) v = read_int(s);
    close_file(s);
    return scores;
}

// A scratch folder standing for the whole machine: a checkout, installs, homes.
class file_place_test : public testing::Test {
  public:
    // Resetting the files here keeps a file place chosen by an earlier test from leaking into this
    // one. The install test lists current_path() and expects paths relative to root_, so the
    // scratch folder is also the working directory.
    void SetUp() override {
        dir_ = std::make_unique<testing_support::work_dir>(false);
        root_ = dir_->path();
        platform::reset_files();
    }
    void TearDown() override {
        // The place is reset before the folder is removed, so no live place ever points into a
        // deleted tree.
        platform::reset_files();
        dir_.reset();
    }

    // A survey of a process started in `cwd`, its executable in `exe`, with HOME set.
    place_survey survey(const fs::path &cwd, const fs::path &exe) {
        // data_from_exe is built from ../../data relative to the executable. For an executable in
        // checkout/build/release, that reaches checkout/data.
        place_survey s;
        s.working_dir = root_ / cwd;
        s.exe_dir = root_ / exe;
        s.data_from_exe = platform::installed_data_candidates(fs::path("..") / ".." / "data");
        s.home = (root_ / "home").string();
        // The lambda reads read_only_ when the survey asks, not when it is built. An arrange step
        // may therefore mark a folder read-only after survey() has run, as the Windows cases do.
        // Paths not under a listed folder go to the real check.
        s.writable = [this](const fs::path &p) {
            for (const fs::path &ro : read_only_)
                if (p.lexically_normal().string().starts_with((root_ / ro).string())) return false;
            return platform::folder_writable(p);
        };
        return s;
    }
    // sb_intro.ogg is the file whose presence marks a folder as holding the sounds. Its four
    // bytes, "OggS", are what file_size reports later.
    void sounds_in(const fs::path &folder) { put(root_ / folder / "sb_intro.ogg", "OggS"); }

    fs::path root_;
    std::vector<fs::path> read_only_;  // folders the survey is told it cannot write (tests run as root)

  private:
    // Owns the scratch folder. Dropping it in TearDown removes the whole tree.
    std::unique_ptr<testing_support::work_dir> dir_;
};

}  // namespace

// Each case rebuilds the folders, arranges a survey and checks the four fields of the chosen
// place. An empty string in the table means an empty path is expected.
TEST_F(file_place_test, start_up_decision_over_the_folders_a_player_may_have) {
    struct {
        const char *what;
        std::function<void(file_place_test &, place_survey &)> arrange;
        bool working_dir;
        const char *installed;  // relative to the scratch root, "" for none
        const char *player;
        bool player_writable;
    } cases[] = {
        {"a source tree: its own writable data folder with the sounds",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("checkout/data");
             // Started inside the checkout, which has a writable data folder with the sounds, so
             // the working directory is used and no install or player folder is set.
             s = t.survey("checkout", "checkout/build/release");
         },
         true, "", "", false},
        {"the build tree started from home finds the checkout's sounds",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("checkout/data");
             // Started from home, the working directory has no sounds. The executable's ../../data
             // still finds checkout/data, which is then treated as an install.
             s = t.survey("home", "checkout/build/release");
         },
         false, "checkout/data", "home/.local/share/saltburst", true},
        {"a read-only checkout is read like an install",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("checkout/data");
             // With the checkout denied by the survey's writable check, its data folder no longer
             // counts as a working-directory tree.
             t.read_only_ = {"checkout"};
             s = t.survey("checkout", "checkout/build/release");
         },
         false, "checkout/data", "home/.local/share/saltburst", true},
        {"installed in bin/ with share/saltburst, started from a folder named data without sounds",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("usr/share/saltburst");
             // home/data exists but lacks sb_intro.ogg, so a folder merely named data does not
             // count. The sounds come from the install beside usr/bin.
             put(t.root_ / "home" / "data" / "notes.txt");
             s = t.survey("home", "usr/bin");
         },
         false, "usr/share/saltburst", "home/.local/share/saltburst", true},
        {"installed in games/ with share/games/saltburst",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("usr/share/games/saltburst");
             s = t.survey("home", "usr/games");
         },
         false, "usr/share/games/saltburst", "home/.local/share/saltburst", true},
        {"an absolute XDG_DATA_HOME holds the player's folder",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("usr/share/saltburst");
             s = t.survey("home", "usr/bin");
             // An absolute data home replaces home/.local/share as the parent of the player's
             // folder.
             s.xdg_data_home = (t.root_ / "xdg").string();
         },
         false, "usr/share/saltburst", "xdg/saltburst", true},
        {"a relative XDG_DATA_HOME is ignored",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("usr/share/saltburst");
             s = t.survey("home", "usr/bin");
             // A relative value falls back to home/.local/share, as if unset.
             s.xdg_data_home = "xdg";
         },
         false, "usr/share/saltburst", "home/.local/share/saltburst", true},
        {"a read-only home keeps scores for the session",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("usr/share/saltburst");
             // The player path is still chosen, but it is marked unwritable.
             t.read_only_ = {"home"};
             s = t.survey("home", "usr/bin");
         },
         false, "usr/share/saltburst", "home/.local/share/saltburst", false},
        {"a file where the data home should be cannot hold the player's folder",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("usr/share/saltburst");
             // A plain file at home/.local/share means the player's folder could never be created,
             // so it is marked unwritable.
             put(t.root_ / "home" / ".local" / "share");
             s = t.survey("home", "usr/bin");
         },
         false, "usr/share/saltburst", "home/.local/share/saltburst", false},
        {"no sounds anywhere: nothing to read, scores still kept",
         [](file_place_test &t, place_survey &s) { s = t.survey("home", "usr/bin"); }, false, "",
         "home/.local/share/saltburst", true},
        {"no home folder at all",
         [](file_place_test &t, place_survey &s) {
             t.sounds_in("usr/share/saltburst");
             s = t.survey("home", "usr/bin");
             // Without a home there is no player path at all.
             s.home.clear();
         },
         false, "usr/share/saltburst", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from empty tops, with an empty home folder and no read-only folders.
        // Otherwise one case's files would sway the next decision.
        for (const char *top : {"checkout", "usr", "home", "xdg"}) fs::remove_all(root_ / top);
        fs::create_directories(root_ / "home");
        read_only_.clear();
        place_survey s;
        c.arrange(*this, s);
        const file_place p = platform::choose_file_place(s);
        EXPECT_EQ(p.working_dir, c.working_dir);
        EXPECT_EQ(p.installed, *c.installed ? root_ / c.installed : fs::path());
        EXPECT_EQ(p.player, *c.player ? root_ / c.player : fs::path());
        EXPECT_EQ(p.player_writable, c.player_writable);
        // Deciding writes nothing anywhere: the player's folder is made on the first write.
        EXPECT_FALSE(fs::exists(root_ / "home" / ".local" / "share" / "saltburst"));
    }
}

// Every case starts from the sounds in Saltburst/data beside the executable in Saltburst, with
// application data under AppData/Saltburst, and then changes one thing.
TEST_F(file_place_test, start_up_decision_on_windows) {
    struct {
        const char *what;
        std::function<void(file_place_test &, place_survey &)> arrange;
        const char *installed;  // relative to the scratch root, "" for none
        const char *player;
        bool player_writable;
    } cases[] = {
        {"installed: the sounds in data beside the executable, the scores in the application data",
         [](file_place_test &, place_survey &) {}, "Saltburst/data", "AppData/Saltburst", true},
        {"started in its own folder, whose data folder could be written: the working directory plays no part",
         [](file_place_test &, place_survey &s) { s.working_dir = s.exe_dir; }, "Saltburst/data",
         "AppData/Saltburst", true},
        {"portable.txt beside the executable keeps the scores in the data folder beside it",
         [](file_place_test &t, place_survey &) { put(t.root_ / "Saltburst" / "portable.txt"); },
         "Saltburst/data", "Saltburst/data", true},
        {"portable, on a stick that cannot be written: the scores last the session",
         [](file_place_test &t, place_survey &) {
             // The folder is marked read-only after survey() ran at setup. The writable check
             // reads read_only_ at call time, so the change still takes effect.
             put(t.root_ / "Saltburst" / "portable.txt");
             t.read_only_ = {"Saltburst"};
         },
         "Saltburst/data", "Saltburst/data", false},
        {"portable.txt inside the data folder is no sign of a portable game",
         [](file_place_test &t, place_survey &) { put(t.root_ / "Saltburst" / "data" / "portable.txt"); },
         "Saltburst/data", "AppData/Saltburst", true},
        {"no sounds beside the executable: nothing to read, scores still kept",
         [](file_place_test &t, place_survey &) { fs::remove_all(t.root_ / "Saltburst" / "data"); }, "",
         "AppData/Saltburst", true},
        {"the application data folder could not be had: the scores last the session",
         [](file_place_test &, place_survey &s) { s.app_data = fs::path(); }, "Saltburst/data", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *top : {"Saltburst", "AppData", "home"}) fs::remove_all(root_ / top);
        read_only_.clear();
        sounds_in("Saltburst/data");
        fs::create_directories(root_ / "home");
        place_survey s = survey("home", "Saltburst");
        s.app_data = root_ / "AppData" / "Saltburst";
        c.arrange(*this, s);
        const file_place p = platform::choose_file_place(s);
        // No Windows case uses the working directory, not even the one started in the executable's
        // own folder.
        EXPECT_FALSE(p.working_dir);
        EXPECT_EQ(p.installed, *c.installed ? root_ / c.installed : fs::path());
        EXPECT_EQ(p.player, *c.player ? root_ / c.player : fs::path());
        EXPECT_EQ(p.player_writable, c.player_writable);
    }
}

TEST_F(file_place_test, installed_sounds_are_read_and_scores_land_in_the_players_folder_only) {
    sounds_in("usr/share/saltburst");
    put(root_ / "usr/share/saltburst/gamecontrollerdb.txt", "installed");
    const fs::path player = root_ / "home/.local/share/saltburst";
    // The place is given directly, skipping the decision: sounds installed under usr/share and a
    // writable player folder that does not exist yet.
    platform::use_file_place({false, root_ / "usr/share/saltburst", player, true});

    // From these expectations, file_type reports 1 for a file, 2 for a folder and 0 for a name
    // found nowhere.
    EXPECT_EQ(file_type("data\\sb_intro.ogg"), 1);
    EXPECT_EQ(file_size("data\\sb_intro.ogg"), 4);
    EXPECT_EQ(fs::path(platform::host_path("data\\sb_intro.ogg")),
              root_ / "usr/share/saltburst/sb_intro.ogg");
    EXPECT_EQ(file_type("data"), 2);
    EXPECT_EQ(file_type("data\\hiscore.dat"), 0);
    EXPECT_EQ(read_scores(), (std::array<std::int32_t, 3>{0, 0, 0}));

    // The first write creates the player's folder and puts the scores there, not in the install.
    write_scores({7, 1000, -2});
    EXPECT_EQ(contents(player / "hiscore.dat"), (bytes{7, 0, 0, 0, 0xE8, 3, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
#if !defined(_WIN32)
    struct stat st {};
    ASSERT_EQ(::stat(player.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);  // a folder of the player's own, made on the first write
#endif
    EXPECT_EQ(read_scores(), (std::array<std::int32_t, 3>{7, 1000, -2}));
    EXPECT_EQ(file_type("data\\hiscore.dat"), 1);

    // A file of the player's own wins over the installed one of the same name.
    put(player / "gamecontrollerdb.txt", "mine");
    // Lookups try the player's folder before the install, so a same-named file there shadows the
    // installed one.
    EXPECT_EQ(fs::path(platform::host_path("data\\gamecontrollerdb.txt")), player / "gamecontrollerdb.txt");
    // data_folders lists the install first, then the player's folder.
    EXPECT_EQ(platform::data_folders(), (std::vector<fs::path>{root_ / "usr/share/saltburst", player}));

    // Nothing was written into the install or the working directory.
    EXPECT_EQ(files_under(root_ / "usr"), (std::vector<std::string>{"share/saltburst/gamecontrollerdb.txt",
                                                                    "share/saltburst/sb_intro.ogg"}));
    // The whole working directory holds only these four files. No data folder was made there.
    EXPECT_EQ(
        files_under(fs::current_path()),
        (std::vector<std::string>{
            "home/.local/share/saltburst/gamecontrollerdb.txt", "home/.local/share/saltburst/hiscore.dat",
            "usr/share/saltburst/gamecontrollerdb.txt", "usr/share/saltburst/sb_intro.ogg"}));
}

// When the player's folder cannot be written, scores still read back within the process, and the
// warning on stderr appears as a single line however many writes fail.
TEST_F(file_place_test, without_a_writable_place_scores_last_the_session_and_it_is_said_once) {
    struct {
        const char *what;
        std::function<file_place(file_place_test &)> place;
    } cases[] = {
        {"the decision found no writable folder",
         [](file_place_test &t) {
             return file_place{false, t.root_ / "usr/share/saltburst",
                               t.root_ / "home/.local/share/saltburst", false};
         }},
        {"the folder looked writable but a file stands where it should be made",
         [](file_place_test &t) {
             // A file at home/.local makes creating the player's folder fail on the first write,
             // even though the place claims it is writable.
             put(t.root_ / "home/.local");
             return file_place{false, t.root_ / "usr/share/saltburst",
                               t.root_ / "home/.local/share/saltburst", true};
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_ / "home");
        fs::remove_all(root_ / "usr");
        sounds_in("usr/share/saltburst");
        // Resetting between cases gives each case a fresh once-only warning, so each capture
        // expects its own single line.
        platform::reset_files();
        testing::internal::CaptureStderr();
        platform::use_file_place(c.place(*this));
        write_scores({1, 2, 3});
        // The second write replaces the first: the size stays 12 rather than 24, and the read
        // returns 4, 5, 6.
        write_scores({4, 5, 6});
        EXPECT_EQ(file_type("data\\hiscore.dat"), 1);
        EXPECT_EQ(file_size("data\\hiscore.dat"), 12);
        EXPECT_EQ(read_scores(), (std::array<std::int32_t, 3>{4, 5, 6}));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("session"), std::string::npos) << said;
        // Two failed writes still produce exactly one line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(files_under(root_ / "usr"), std::vector<std::string>{"share/saltburst/sb_intro.ogg"});
        // The failed writes leave no partial folder behind.
        EXPECT_FALSE(fs::exists(root_ / "home/.local/share"));
    }
}

TEST_F(file_place_test, installed_sounds_play) {
    const fs::path source = fs::path(SALTBURST_SOURCE_DIR) / "data";
    // Points the install at the source tree's real data folder, so a real encoded sound is decoded
    // and mixed.
    platform::use_file_place({false, source, root_ / "player", true});
    platform::reset_audio();
    const channel ch = cue_sound(load_sound("data\\bubblepop.ogg", 0));
    resume_channel(ch);
    // Room for two floats per frame over 4410 frames.
    std::vector<float> mixed(2 * 4410);
    platform::mix_audio(mixed.data(), 4410);
    // Any nonzero sample shows the sound was found through the installed folder and mixed.
    EXPECT_TRUE(std::any_of(mixed.begin(), mixed.end(), [](float v) { return v != 0.0f; }));
    platform::reset_audio();
}

TEST_F(file_place_test, the_headless_meaning_comes_back_with_a_reset) {
    sounds_in("usr/share/saltburst");
    platform::use_file_place({false, root_ / "usr/share/saltburst", root_ / "player", true});
    // After a reset the working-directory meaning returns: game paths map to data/ under the
    // current folder, and the earlier place is forgotten.
    platform::reset_files();
    EXPECT_TRUE(platform::current_file_place().working_dir);
    EXPECT_EQ(platform::host_path("data\\hiscore.dat"), "data/hiscore.dat");
    // The game's data folder must exist in the working directory before the write can land there.
    fs::create_directory("data");
    write_scores({9, 9, 9});
    EXPECT_EQ(contents("data/hiscore.dat").size(), 12u);
    // The forgotten player folder was never created.
    EXPECT_FALSE(fs::exists(root_ / "player"));
}

// The real game, installed: started in an empty folder, it reads the installed sounds and keeps its
// best scores in the player's folder from one run to the next.
TEST_F(file_place_test, an_installed_game_keeps_best_scores_between_runs) {
    const fs::path player = root_ / "xdg/saltburst";
    const file_place place{false, fs::path(SALTBURST_SOURCE_DIR) / "data", player, true};
    // Each boot applies the same place inside the headless run, so both runs read and write the
    // same player folder.
    auto boot = [&] {
        testing_support::boot_here([&](platform::headless &h) {
            platform::use_file_place(place);
            h.press_key(key_escape);
        });
    };
    boot();
    // Only the in-memory best score is changed. shutdown() is expected to persist it.
    players[2].best_score = 4321;
    shutdown();
    // The only file written under the scratch root is the score file in the player's folder.
    EXPECT_EQ(files_under(root_), std::vector<std::string>{"xdg/saltburst/hiscore.dat"});
    boot();
    // A second boot reads the saved score back.
    EXPECT_EQ(players[2].best_score, 4321);
}
