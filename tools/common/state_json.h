// The game's state after a frame as one JSON line: the globals, every printed field of every record, the
// frame's audio operations and the music; and the short digest of a line that the golden replays keep.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "game.h"

namespace tools {

std::string json_number(float v);  // shortest round-trip text; null for infinities and NaN
std::string json_number(std::int32_t v);
std::string json_string(const std::string &s);

// Builds one JSON object from key/value pairs already rendered as JSON.
class json_object {
  public:
    json_object &add(const std::string &key, const std::string &json);
    std::string str() const;

  private:
    std::string text_;
};

// A record as a JSON object of the fields it lists, in the order it lists them.
template <class Record>
std::string record_json(const Record &r) {
    json_object o;
    Record::list_fields([&](const char *name, auto member, field_use) {
        const auto &value = r.*member;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(value)>, std::string>)
            o.add(name, json_string(value));
        else
            o.add(name, json_number(value));
    });
    return o.str();
}

// Prints the state lines of one run; it remembers which sound each channel was cued with.
class state_printer {
  public:
    // The state after a presented frame; takes that frame's audio operations (and draws) off the logs.
    std::string line(int frame, bool in_loop);

  private:
    std::map<std::int32_t, std::string> channel_sounds_;
};

// A printed frame in short: its number and a 64-bit FNV-1a hash of its state line.
std::string digest_line(int frame, const std::string &line);

}  // namespace tools
