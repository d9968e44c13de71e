// The game's state after a frame as one JSON line: the globals, every printed field of every record, the
// frame's audio operations and the music; and the hash of a line, which the golden replays keep as
// digests and recordings as check values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game.h"
#include "platform/core/core.h"

namespace replay {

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
    // The same with the frame's audio operations given.
    std::string line(int frame, bool in_loop, const std::vector<platform::audio_record> &audio);
    // Takes note of a frame's audio operations without printing it.
    void note(const std::vector<platform::audio_record> &audio);

    // The sound the music channel was last cued with, as the lines show it; none before any cue.
    std::optional<std::string> music_track() const;
    void set_music_track(const std::optional<std::string> &track);

  private:
    std::map<std::int32_t, std::string> channel_sounds_;
};

// The 64-bit FNV-1a hash of a state line.
std::uint64_t state_hash(const std::string &line);
// A printed frame in short: its number and the hash of its state line.
std::string digest_line(int frame, const std::string &line);

}  // namespace replay
