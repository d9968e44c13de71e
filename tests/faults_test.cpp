// What a player's machine can do to the game: damaged or missing sound files, a best-score file of any
// length, a temporary file left by a killed run, a full disk, a folder that cannot be written.
#if !defined(_WIN32)
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "harness.h"

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<unsigned char>;

bytes bytes_of(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path &p, const bytes &b) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), static_cast<std::streamsize>(b.size()));
}

const bytes old_scores = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
const bytes new_scores = {0xE8, 0x03, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};  // 1000 in mini game 0

fs::path score_file() { return fs::current_path() / "data" / "hiscore.dat"; }
fs::path temp_file() { return fs::current_path() / "data" / "hiscore.dat.tmp"; }

// True where permissions hold for this process (not for root, which writes anywhere).
bool permissions_hold(const fs::path &folder) {
    const fs::path probe = folder / "probe";
    std::ofstream(probe).put('x');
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
        low.rlim_cur = room;
        setrlimit(RLIMIT_FSIZE, &low);
    }
    ~full_disk() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};
#endif

}  // namespace

TEST(faults_hiscore, a_file_of_any_length_below_twelve_bytes_starts_every_best_at_zero) {
    for (std::size_t length = 0; length <= 12; ++length) {
        SCOPED_TRACE(length);
        testing_support::work_dir dir;
        write_bytes(score_file(), bytes(old_scores.begin(), old_scores.begin() + length));
        for (player_tag &p : players) p.best_sc = 77;
        hiscore_file(0);
        const std::array<int, 3> expected = length == 12 ? std::array{1, 2, 3} : std::array{0, 0, 0};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(players[i].best_sc, expected[i]);
    }
}

TEST(faults_hiscore, a_temporary_file_left_by_a_killed_run_is_never_read_and_never_blocks_a_write) {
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
        fs::permissions(temp_file(), c.mode);
        testing_support::boot_here_past_splash();
        EXPECT_EQ(players[0].best_sc, 1);
        EXPECT_EQ(players[1].best_sc, 2);
        players[0].best_sc = 1000;
        shutdown();
        EXPECT_EQ(bytes_of(score_file()), new_scores);
        EXPECT_FALSE(fs::exists(temp_file()));
    }
}

TEST(faults_hiscore, a_write_that_cannot_land_keeps_the_previous_file_whole) {
    struct {
        const char *name;
        std::function<void()> act;  // writes the best scores while the fault holds
    } cases[] = {
#if !defined(_WIN32)
        {"disk full before the first byte",
         [] {
             full_disk room(0);
             hiscore_file(1);
         }},
        {"disk full after four bytes",
         [] {
             full_disk room(4);
             hiscore_file(1);
         }},
#endif
        {"data folder read-only",
         [] {
             const fs::path data = fs::current_path() / "data";
             fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
             if (permissions_hold(data))
                 hiscore_file(1);
             else
                 std::printf("(not tried: this user writes into read-only folders)\n");
             fs::permissions(data, fs::perms::owner_all);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        game g;
        write_bytes(score_file(), old_scores);
        for (int i = 0; i < 3; ++i) players[i].best_sc = i == 0 ? 1000 : i + 1;
        c.act();
        EXPECT_EQ(bytes_of(score_file()), old_scores);
        EXPECT_FALSE(fs::exists(temp_file()));
        // Once there is room again, the next write lands.
        hiscore_file(1);
        EXPECT_EQ(bytes_of(score_file()), new_scores);
    }
}

namespace {

enum class damage { missing, truncated, headers_garbled, body_garbled };

// Replaces the link to one of the game's sound files in the current data folder by a damaged copy.
void damage_sound(const std::string &file, damage how) {
    const fs::path link = fs::current_path() / "data" / file;
    bytes b = bytes_of(fs::path(SALTBURST_SOURCE_DIR) / "data" / file);
    fs::remove(link);
    std::uint32_t noise = 12345;
    auto garble = [&](std::size_t from) {
        for (std::size_t i = from; i < b.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            b[i] = static_cast<unsigned char>(noise >> 24);
        }
    };
    switch (how) {
        case damage::missing:
            return;
        case damage::truncated:
            b.resize(b.size() / 2);
            break;
        case damage::headers_garbled:
            garble(100);  // past the first page: the stream's setup is lost
            break;
        case damage::body_garbled:
            garble(std::min<std::size_t>(b.size(), 6000));
            break;
    }
    write_bytes(link, b);
}

bool frames(int n) {
    for (int i = 0; i < n; ++i)
        if (!run_frame()) return false;
    return true;
}

// Plays from the title menu as a player would: start, play with the pointer and the button, pause,
// resume, play on, then Escape; the game shuts down. Returns false where a step did not happen.
bool play_a_while(platform::headless &h) {
    h.move(320, 262);  // "Start New Game"
    h.click(mouse_left);
    if (!frames(2) || game_state != 2) return false;
    for (int i = 0; i < 150; ++i) {
        h.move(100 + (i * 37) % 440, 80 + (i * 53) % 300);
        if (i % 7 == 0) h.click(mouse_left);
        if (i % 11 == 0) h.key(key_left_ctrl, i % 22 == 0);
        if (!run_frame()) return false;
    }
    h.press_key(key_space);
    if (!frames(3) || game_state != 3) return false;
    h.move(320, 262);  // "Resume This Game"
    h.click(mouse_left);
    if (!frames(30) || game_state != 2) return false;
    h.press_key(key_escape);
    if (run_frame()) return false;
    shutdown();
    return true;
}

// The loudest sample of one frame's worth of mixing.
float loudest_mix() {
    std::vector<float> out(2 * platform::mix_rate / 60);
    platform::mix_audio(out.data(), platform::mix_rate / 60);
    float peak = 0;
    for (float s : out) peak = std::max(peak, std::abs(s));
    return peak;
}

}  // namespace

TEST(faults_sound, the_game_plays_on_with_any_sound_file_missing_or_damaged) {
    struct {
        const char *file;
        sound *effect;  // none for the music tracks
        damage how;
        bool silent;  // nothing of the sound can be heard
    } cases[] = {
        {"bubblepop.ogg", &snd_pop, damage::missing, true},
        {"rapierselect.ogg", &snd_select, damage::missing, true},
        {"powderkeg.ogg", &snd_keg, damage::missing, true},
        {"timebell.ogg", &snd_time, damage::missing, true},
        {"newround.ogg", &snd_round, damage::missing, true},
        {"getbonus.ogg", &snd_bonus, damage::missing, true},
        {"marooned.ogg", &snd_marooned, damage::missing, true},
        {"sb_intro.ogg", nullptr, damage::missing, true},
        {"sb_play.ogg", nullptr, damage::missing, true},
        // A damaged effect and a damaged music track: what can be decoded plays, the rest is silence.
        {"bubblepop.ogg", &snd_pop, damage::truncated, false},
        {"bubblepop.ogg", &snd_pop, damage::headers_garbled, true},
        {"powderkeg.ogg", &snd_keg, damage::body_garbled, false},
        {"sb_play.ogg", nullptr, damage::truncated, false},
        {"sb_play.ogg", nullptr, damage::headers_garbled, true},
        {"sb_intro.ogg", nullptr, damage::body_garbled, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " damage " + std::to_string(static_cast<int>(c.how)));
        testing_support::work_dir dir;
        damage_sound(c.file, c.how);
        platform::headless &h = testing_support::boot_here_past_splash();
        const sound bad = c.effect ? *c.effect : load_sound(std::string("data\\") + c.file, sound_loop);
        if (c.silent) {
            // Heard alone, the bad sound is silence.
            stop_channel(music_channel);
            loudest_mix();
            const channel ch = cue_sound(bad);
            resume_channel(ch);
            EXPECT_EQ(loudest_mix(), 0.0f);
            stop_channel(ch);
            play_music(1);
        }
        EXPECT_TRUE(play_a_while(h));
        EXPECT_EQ(bytes_of(score_file()).size(), 12u);  // and the best scores were written
    }
}

TEST(faults_sound, without_a_data_folder_the_game_plays_silent_and_ends_normally) {
    testing_support::work_dir dir(false);
    platform::headless &h = testing_support::boot_here_past_splash();
    stop_channel(music_channel);
    loudest_mix();
    play_music(2);
    resume_channel(cue_sound(snd_pop));
    EXPECT_EQ(loudest_mix(), 0.0f);
    EXPECT_TRUE(play_a_while(h));
    EXPECT_FALSE(fs::exists(fs::current_path() / "data"));  // nothing is made where there was nothing
}
