// Where the game's "data\..." files are found and kept: the working directory's own data folder, or
// an installed data folder to read from and the player's own folder for what the game writes.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct file_place {
    // True: "data\..." names mean the working directory's data folder, read and written as they read.
    // This is how every process starts, and what the headless backend and the tests keep.
    bool working_dir = true;
    // The folder the sounds are read from; empty when none was found.
    std::filesystem::path installed;
    // The player's own folder: read before the installed one, and where every write lands. Empty when
    // the player has no home folder.
    std::filesystem::path player;
    // False when nothing can be written there; writes are then kept for the session only.
    bool player_writable = false;
};

// What the start-up decision looks at.
struct place_survey {
    std::filesystem::path working_dir;
    std::filesystem::path exe_dir;  // the folder of the running executable
    // Where an installed data folder may lie, relative to exe_dir, in order of preference.
    std::vector<std::filesystem::path> data_from_exe;
    std::string xdg_data_home;  // the environment's values, empty when unset
    std::string home;
    // On Windows: the player's own folder as the system names it (%APPDATA%\Saltburst), empty when it
    // cannot be had. Its presence asks for the Windows layout.
    std::optional<std::filesystem::path> app_data;
    // Whether new files can be made in the folder, or in the folders that would be made to reach it.
    std::function<bool(const std::filesystem::path &)> writable;
};

// The name of the player's folder under the XDG data home, and of the installed data folder.
constexpr const char *program_folder = "saltburst";

// True when files could be made in the folder: it, or the nearest folder above it that exists, lets
// this process write. A file in the way of the folder makes it false.
bool folder_writable(const std::filesystem::path &folder);

// The folders where an installed data folder lies relative to the executable: ../share/saltburst from
// bin/, ../share/games/saltburst from games/, then `also` (a checkout's data folder seen from a build
// tree) when it is not empty.
std::vector<std::filesystem::path> installed_data_candidates(const std::filesystem::path &also);

// The desktop's start-up decision:
// 1. the working directory holds a data folder with the sounds that can be written: use it as it is;
// 2. otherwise read from the first candidate data folder that holds the sounds, and keep what the game
//    writes in $XDG_DATA_HOME/saltburst (by default ~/.local/share/saltburst), made on first write;
// 3. where that folder cannot be written, the game's writes last for the session.
// On Windows (survey.app_data set), where a game is started from its own folder, the working directory
// plays no part: the sounds are read from the data folder beside the executable and what the game
// writes is kept in app_data, or beside the sounds in that data folder when a file portable.txt lies
// beside the executable (a game carried on a stick keeps its scores with it).
file_place choose_file_place(const place_survey &survey);

// The name of the player's folder on Windows, and of the file that keeps the scores beside the game.
constexpr const char *windows_program_folder = "Saltburst";
constexpr const char *portable_marker = "portable.txt";

// Files resolve in `place` from now on. Says once on standard error when writes can only last for the
// session. reset_files() goes back to the working directory.
void use_file_place(const file_place &place);
const file_place &current_file_place();

// The data folders in the order extra files in them are to be read, so that the player's own win:
// the installed folder, then the player's (or only the working directory's data folder).
std::vector<std::filesystem::path> data_folders();

}  // namespace platform
