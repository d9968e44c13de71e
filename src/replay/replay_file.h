// A recorded game as a file: who made it (the format and the game's version), what it was (the mini
// game, the date, the final score, its length), the state it started from, every input event by frame,
// the check values, and a checksum over all of it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "state/state.h"

namespace replay {

// The layout of the file; a reader refuses every other.
constexpr std::uint16_t format_version = 1;
// The game's version that made a recording; a reader refuses a recording of every other, whose rules
// may differ.
const std::string &game_version();

// Frames between two check values.
constexpr int check_interval = 60;
// The longest recording read: a day of play.
constexpr int max_frames = 60 * 60 * 60 * 24;
// The largest file read: far beyond any recording the game writes (a day of play comes to a few MB).
constexpr std::size_t max_file_size = std::size_t{96} << 20;

// How a recorded game ended.
enum class game_end : std::uint8_t {
    game_over = 1,  // the third marooned character
    left = 2,       // "Quit This Game" in the pause menu
    escape = 3,     // Escape ended the program
    quit = 4,       // "Quit Saltburst!" in the pause menu
    closed = 5,     // a close request or an end signal
};

struct recording {
    std::string game_version;
    mini mini_game = mini::saltburst;
    std::int64_t date = 0;  // when the game began, in seconds since 1970 (UTC)
    std::int32_t score = 0;
    std::int32_t frames = 0;  // frames of the game, the one that ended it included
    game_end end = game_end::game_over;
    bool pointer_bounded = false;  // the recording backend kept the pointer in the picture
    std::vector<unsigned char> snapshot;
    std::vector<platform::taped_event> events;
    // The hashes of the state lines at the check frames (check_frames).
    std::vector<std::uint64_t> checks;
};

// The frames whose state is checked: every check_interval-th, and the last.
std::vector<int> check_frames(int frames);

std::vector<unsigned char> encode(const recording &r);

// What a read found: the recording, or why the file is refused.
struct read_result {
    std::optional<recording> replay;
    std::string error;
};
read_result decode(std::span<const unsigned char> bytes);
// Only what a listing needs (everything but the snapshot and the events), with the same checks of the
// whole file.
read_result decode_header(std::span<const unsigned char> bytes);

}  // namespace replay
