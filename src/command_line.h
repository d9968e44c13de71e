// The desktop executable's command line: the options it answers, and the usage line it refuses anything
// else with. New options join the table in command_line.cpp.
#pragma once

#include <span>
#include <string>
#include <string_view>

struct command_line {
    enum class outcome { play, help, version, watch, refused };
    outcome what = outcome::play;
    std::string replay;   // the recording to watch
    std::string problem;  // why it was refused
};

// Reads the arguments after the program's name.
command_line read_command_line(std::span<const std::string_view> args);

// One line each: what --help and a refusal print, and what --version prints.
std::string usage_line();
std::string version_line();
