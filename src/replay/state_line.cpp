// The game's state as JSON lines, built from the records' own field lists.
#include "replay/state_line.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace replay {

namespace {

template <class T, class F>
std::string list_of(const T &items, F &&render) {
    std::string out = "[";
    bool first = true;
    for (const auto &item : items) {
        if (!first) out += ",";
        first = false;
        out += render(item);
    }
    return out + "]";
}

}  // namespace

// std::to_chars writes the shortest text that reads back to the same float. On failure the string
// is empty, because `end` is replaced by `buf`. Infinities and NaN become null, since JSON has no
// spelling for them.
std::string json_number(float v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, ec == std::errc{} ? end : buf);
    if (s == "inf" || s == "-inf" || s == "nan" || s == "-nan") return "null";
    return s;
}

std::string json_number(std::int32_t v) { return std::to_string(v); }

std::string json_string(const std::string &s) {
    std::string out = "\"";
    for (const char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                // The cast makes bytes of 0x80 and above compare as large where char is signed, so
                // only 0 to 0x1f reach snprintf.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// The first pair opens the brace and later ones add a comma. The value is pasted as given, so the
// caller must pass JSON already rendered.
json_object &json_object::add(const std::string &key, const std::string &json) {
    text_ += (text_.empty() ? "{" : ",") + json_string(key) + ":" + json;
    return *this;
}

// str() adds the closing brace without changing text_, so an object can be printed more than once;
// one with no pairs prints {}.
std::string json_object::str() const { return text_.empty() ? "{}" : text_ + "}"; }

// Swapping empties the platform's audio log, so the next frame's line sees only its own
// operations. Draws are cleared and not printed.
std::string state_printer::line(int frame, bool in_loop) {
    std::vector<platform::audio_record> audio;
    audio.swap(platform::audio_log());
    platform::draw_log().clear();
    return line(frame, in_loop, audio);
}

// Only "cue" operations change what a channel is remembered as playing, and a later cue replaces
// an earlier one. Stops and volume changes keep the sound, so a stopped track still shows, with
// "playing" false.
void state_printer::note(const std::vector<platform::audio_record> &audio) {
    for (const auto &r : audio)
        if (r.op == "cue") channel_sounds_[r.channel] = r.sound;
}

std::optional<std::string> state_printer::music_track() const {
    const auto track = channel_sounds_.find(music_channel.id);
    if (track == channel_sounds_.end()) return std::nullopt;
    return track->second;
}

// Forgets every channel but the music one, so the printer holds exactly what a snapshot restores.
void state_printer::set_music_track(const std::optional<std::string> &track) {
    channel_sounds_.clear();
    if (track) channel_sounds_[music_channel.id] = *track;
}

std::string state_printer::line(int frame, bool in_loop, const std::vector<platform::audio_record> &audio) {
    // Noting first lets a cue made this frame show as the music track on this same line.
    note(audio);

    const std::string ops = list_of(audio, [](const platform::audio_record &r) {
        json_object o;
        o.add("op", json_string(r.op)).add("channel", json_number(r.channel));
        if (r.op == "cue") o.add("sound", json_string(r.sound));
        if (r.op == "volume") o.add("volume", json_number(r.volume));
        return o.str();
    });
    // The track is null until the music channel's first cue.
    const auto track = channel_sounds_.find(music_channel.id);
    json_object music;
    music.add("channel", json_number(music_channel.id));
    music.add("track", track == channel_sounds_.end() ? std::string("null") : json_string(track->second));
    music.add("playing", channel_playing(music_channel) ? "true" : "false");

    // The generic lambda picks the json_number overload that fits each element's type.
    const auto number = [](auto v) { return json_number(v); };
    json_object o;
    // Keys are added in a fixed order. The hash covers the exact text, so any change to order or
    // formatting changes every digest.
    o.add("frame", json_number(frame)).add("phase", json_string(in_loop ? "loop" : "splash"));
    o.add("game_state", json_number(static_cast<std::int32_t>(game_state)))
        .add("mini_game", json_number(static_cast<std::int32_t>(mini_game)));
    // Only the current mini game's record is printed in full. "best" gives the best score of each
    // mini game.
    o.add("player", record_json(players[mini_game]));
    o.add("best", list_of(players, [](const player_tag &q) { return json_number(q.best_score); }));
    o.add("bubbles", list_of(bubble_list, [](const bubble_tag &b) { return record_json(b); }));
    o.add("fx", list_of(fx_list, [](const specialfx_tag &f) { return record_json(f); }));
    o.add("message", record_json(message));
    o.add("spawn_interval", json_number(spawn_interval)).add("spawn_timer", json_number(spawn_timer));
    o.add("freeze_timer", json_number(freeze_timer)).add("keg_blast", json_number(keg_blast));
    o.add("target_set", json_number(target_set)).add("chain_kind", json_number(chain_kind));
    o.add("chain_count", json_number(chain_count)).add("over_delay", json_number(over_delay));
    o.add("lost_kinds", list_of(lost_kinds, number));
    o.add("music_step", json_number(music_step)).add("sfx_step", json_number(sfx_step));
    o.add("music_volume", json_number(music_volume)).add("sfx_volume", json_number(sfx_volume));
    o.add("pointer", "[" + json_number(mouse_x()) + "," + json_number(mouse_y()) + "]");
    o.add("audio", ops).add("music", music.str());
    return o.str();
}

// This is FNV-1a: each byte is xored in, then multiplied. Bytes are taken as unsigned so the sign
// of char cannot change the hash. An empty line hashes to the starting value.
std::uint64_t state_hash(const std::string &line) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : line) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

// Prints the frame in decimal and the hash as 16 zero-padded hex digits. Eleven characters for an
// int, a space, 16 digits and the terminator fit in 40.
std::string digest_line(int frame, const std::string &line) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%d %016llx", frame, static_cast<unsigned long long>(state_hash(line)));
    return buf;
}

}  // namespace replay
