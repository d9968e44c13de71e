// What a player's machine can do to the game's sounds: damaged or missing sound files, no data folder at
// all. (What it can do to the best-score file: play_best_score_file_test.cpp.)
#include "harness.h"

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<unsigned char>;

using testing_support::bytes_of;
using testing_support::write_bytes;

fs::path score_file() { return fs::current_path() / "data" / "hiscore.dat"; }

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
    if (!frames(2) || game_state != screen::play) return false;
    for (int i = 0; i < 150; ++i) {
        h.move(100 + (i * 37) % 440, 80 + (i * 53) % 300);
        if (i % 7 == 0) h.click(mouse_left);
        if (i % 11 == 0) h.key(key_left_ctrl, i % 22 == 0);
        if (!run_frame()) return false;
    }
    h.press_key(key_space);
    if (!frames(3) || game_state != screen::pause) return false;
    h.move(320, 262);  // "Resume This Game"
    h.click(mouse_left);
    if (!frames(30) || game_state != screen::play) return false;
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
