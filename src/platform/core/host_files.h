// The few file-system calls that differ between POSIX systems and Windows, by the UTF-8 names the file
// layer passes around (Windows needs its wide calls for a name beyond the ANSI code page).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::host {

// The path a UTF-8 name stands for, and the UTF-8 name of a path.
std::filesystem::path to_path(const std::string &name);
std::string name_of(const std::filesystem::path &path);

// std::fopen by a UTF-8 name.
std::FILE *open_file(const std::string &name, const char *mode);

// Writes data to a temporary file beside path, flushed to the disk, and renames it over path, so that a
// failed or interrupted write leaves the previous file whole. A temporary file that an interrupted run
// left behind is never read; it is removed first, whatever its permissions, and made anew (never
// followed, should it be a link).
bool replace_file(const std::string &path, const std::vector<unsigned char> &data);

// Makes a folder whose parent exists, private to the player as a data home should be; true when it
// is there afterwards.
bool make_folder(const std::filesystem::path &folder);

// True when this process may make files in the existing folder.
bool may_write_in(const std::filesystem::path &folder);

// The program's arguments after its name, in UTF-8. Windows hands main() its arguments in the ANSI code
// page, which cannot hold every file name (a replay in a player's folder named in another script): there
// they are taken from the wide command line instead.
std::vector<std::string> program_arguments(int argc, char **argv);
#if defined(_WIN32)
// How Windows splits a wide command line, in UTF-8, the program's name left out.
std::vector<std::string> arguments_of_command_line(const wchar_t *line);
#endif

}  // namespace platform::host
