// Where recordings are kept: the player's own folder ("data\replays" as the game names its files: the
// source tree's data folder, the player's XDG folder, the browser's storage), the last 20 games and the
// best game of each mini game.
#pragma once

#include <string>
#include <vector>

#include "replay/replay_file.h"

namespace replay {

constexpr const char *replay_folder = "data\\replays";
constexpr std::size_t kept_recent = 20;

// The file name a recording is kept under: when it began (local time), its mini game and score, as
// "20250131-203015-dizzyburst-1840.sbr".
std::string file_name_for(const recording &r);
// Whether a name in the folder is one of ours (others are left alone).
bool kept_name(const std::string &name);

// Writes the recording beside the others, then removes those no longer kept: all but the 20 most recent
// and the best of each mini game. Returns the name written, empty when it could not be written.
std::string keep_recording(const recording &r);

struct stored_recording {
    std::string name;
    recording header;  // without the snapshot and the events
};
// The kept recordings this game can play, newest first.
std::vector<stored_recording> stored_recordings();

}  // namespace replay
