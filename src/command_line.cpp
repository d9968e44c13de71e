// The desktop executable's command line: one table of options, each with what it does to the outcome.
#include "command_line.h"

#include <algorithm>

#ifndef SALTBURST_VERSION
#define SALTBURST_VERSION "unknown"
#endif

namespace {

struct option {
    std::string_view name;
    void (*take)(command_line &);
};

constexpr option options[] = {
    {"--help", [](command_line &c) { c.what = command_line::outcome::help; }},
    {"--version", [](command_line &c) { c.what = command_line::outcome::version; }},
};

}  // namespace

command_line read_command_line(std::span<const std::string_view> args) {
    command_line c;
    for (const std::string_view arg : args) {
        const auto it = std::find_if(std::begin(options), std::end(options),
                                     [arg](const option &o) { return o.name == arg; });
        if (it == std::end(options)) {
            c.what = command_line::outcome::refused;
            c.problem = arg.starts_with("-") ? "unknown option '" : "unexpected argument '";
            c.problem.append(arg).append("'");
            return c;
        }
        // The first of --help and --version wins; neither plays.
        if (c.what == command_line::outcome::play) it->take(c);
    }
    return c;
}

std::string usage_line() {
    std::string line = "usage: saltburst";
    for (const option &o : options) line.append(" [").append(o.name).append("]");
    return line;
}

std::string version_line() { return std::string("saltburst ") + SALTBURST_VERSION; }
