// The desktop executable's command line: one table of options, each with what it does to the outcome.
#include "command_line.h"

#include <algorithm>

#ifndef SALTBURST_VERSION
#define SALTBURST_VERSION "unknown"
#endif

namespace {

struct option {
    std::string_view name;
    std::string_view value;  // the name of the value it takes, empty for none
    void (*take)(command_line &, std::string_view value);
};

constexpr option options[] = {
    {"--help", "", [](command_line &c, std::string_view) { c.what = command_line::outcome::help; }},
    {"--version", "", [](command_line &c, std::string_view) { c.what = command_line::outcome::version; }},
    {"--watch", "REPLAY",
     [](command_line &c, std::string_view file) {
         c.what = command_line::outcome::watch;
         c.replay = file;
     }},
};

command_line refused(std::string problem) {
    command_line c;
    c.what = command_line::outcome::refused;
    c.problem = std::move(problem);
    return c;
}

}  // namespace

command_line read_command_line(std::span<const std::string_view> args) {
    command_line c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const auto it = std::find_if(std::begin(options), std::end(options),
                                     [arg](const option &o) { return o.name == arg; });
        if (it == std::end(options))
            return refused((arg.starts_with("-") ? "unknown option '" : "unexpected argument '") +
                           std::string(arg) + "'");
        std::string_view value;
        if (!it->value.empty()) {
            if (i + 1 == args.size()) return refused(std::string(arg) + " wants " + std::string(it->value));
            value = args[++i];
        }
        // The first option that does something else than play wins; none of them plays.
        if (c.what == command_line::outcome::play) it->take(c, value);
    }
    return c;
}

std::string usage_line() {
    std::string line = "usage: saltburst";
    for (const option &o : options) {
        line.append(" [").append(o.name);
        if (!o.value.empty()) line.append(" ").append(o.value);
        line.append("]");
    }
    return line;
}

std::string version_line() { return std::string("saltburst ") + SALTBURST_VERSION; }
