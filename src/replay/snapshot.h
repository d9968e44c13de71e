// The whole state of the game between two frames: every global of the game and its records, and what
// the platform keeps for it (the random generator, the input, the mixer's channels, the drawing state).
// A recording starts from one, so that a game is played back from where it began.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "game.h"
#include "platform/core/core.h"
#include "replay/state_line.h"

namespace replay {

struct snapshot {
    screen game_state = screen::start_up;
    mini mini_game = mini::saltburst;
    std::int32_t over_delay = 0;
    per_mini_game<player_tag> players{};
    std::vector<bubble_tag> bubbles;
    std::vector<specialfx_tag> effects;
    message_tag message;
    std::int32_t spawn_interval = 0;
    std::int32_t spawn_timer = 0;
    std::int32_t freeze_timer = 0;
    std::int32_t keg_blast = 0;
    std::int32_t target_set = 0;
    std::int32_t chain_kind = 0;
    std::int32_t chain_count = 0;
    std::array<std::int32_t, 3> lost_kinds{};
    float music_volume = 0;
    float sfx_volume = 0;
    std::int32_t music_step = 0;
    std::int32_t sfx_step = 0;
    std::int32_t music_channel = 0;
    std::int32_t quit_requested = 0;
    std::int32_t exit_cause = 0;
    std::int32_t close_waiting = 0;

    std::uint64_t rnd = 0;
    platform::input_picture input;
    platform::mixer_picture mixer;
    platform::drawing_picture drawing;
    std::vector<std::string> unplayable_sounds;  // the sounds that played silence
    std::optional<std::string> music_track;      // the music channel's sound as the state lines show it
};

snapshot take_snapshot(const state_printer &printer);
// Puts the game and the platform in the snapshot's state. The game must be booted (its assets loaded).
void apply_snapshot(const snapshot &s, state_printer &printer);

std::vector<unsigned char> encode_snapshot(const snapshot &s);
// Every value is checked against what the game can hold between frames of a game in play: none, and
// `why` says what is wrong, when the bytes are not a snapshot this build could have taken.
std::optional<snapshot> decode_snapshot(std::span<const unsigned char> bytes, std::string &why);

// A sound's name as the game gives it: "data\" and a plain file name ending in ".ogg".
bool sound_name_ok(const std::string &name);

}  // namespace replay
