// Taking the game's whole state between two frames, putting it back, and its bytes, read with every
// value checked before any of it is used.
#include "replay/snapshot.h"

#include <cmath>
#include <set>
#include <type_traits>

#include "replay/bytes.h"

namespace replay {
namespace {

// Limits far beyond anything a game reaches, and within which the game's arithmetic cannot overflow.
constexpr std::int64_t int_limit = std::int64_t{1} << 28;
constexpr float float_limit = 1.0e6f;
// Counts above these caps are refused before anything is read or stored.
constexpr std::size_t max_bubbles = 1000;
constexpr std::size_t max_effects = 10000;
constexpr std::size_t max_channels = 100000;
constexpr std::size_t max_sounds = 64;
constexpr std::size_t max_text = 256;

// list_fields visits each member by pointer in a fixed order. Floats are written as four bytes,
// strings as text, and every other field as a signed variable-length integer. read_record must
// walk the same list.
template <class Record>
void write_record(byte_writer &w, const Record &r) {
    Record::list_fields([&](const char *, auto member, field_use) {
        const auto &v = r.*member;
        using type = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<type, float>)
            w.f32(v);
        else if constexpr (std::is_same_v<type, std::string>)
            w.text(v);
        else
            w.svar(v);
    });
}

// Reads a record's fields in their listed order; each must lie within the limits.
template <class Record>
Record read_record(byte_reader &r, bool &in_range) {
    Record rec;
    Record::list_fields([&](const char *, auto member, field_use) {
        auto &v = rec.*member;
        using type = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<type, float>) {
            v = r.f32();
            // The negated comparison marks NaN and infinities as out of range.
            if (!(std::fabs(v) <= float_limit)) in_range = false;
        } else if constexpr (std::is_same_v<type, std::string>) {
            v = r.text(max_text);
        } else {
            const std::int64_t n = r.svar();
            // The value is still stored when it is out of range; the reading carries on, and the
            // caller refuses the snapshot once it tests in_range.
            if (n < -int_limit || n > int_limit) in_range = false;
            v = static_cast<type>(n);
        }
    });
    return rec;
}

// Only buttons that were hit or are held are written, each as its index, hit count and held byte.
// A bank with only button 5 held writes count 1, then 5, 0, 1.
template <std::size_t N>
void write_buttons(byte_writer &w, const std::array<platform::button_picture, N> &bank) {
    std::size_t count = 0;
    for (const platform::button_picture &b : bank) count += (b.hits != 0 || b.down) ? 1 : 0;
    w.var(count);
    for (std::size_t i = 0; i < N; ++i) {
        if (bank[i].hits == 0 && !bank[i].down) continue;
        w.var(i);
        w.var(static_cast<std::uint64_t>(bank[i].hits));
        w.u8(bank[i].down ? 1 : 0);
    }
}

// Buttons not listed keep the values the bank already had. A cut in the middle ends the loop with
// true, leaving the caller's final ok() test to report it.
template <std::size_t N>
bool read_buttons(byte_reader &r, std::array<platform::button_picture, N> &bank) {
    const std::uint64_t count = r.var();
    if (count > N) return false;
    for (std::uint64_t n = 0; n < count && r.ok(); ++n) {
        const std::uint64_t i = r.var();
        const std::uint64_t hits = r.var();
        const unsigned down = r.u8();
        if (i >= N || hits > static_cast<std::uint64_t>(int_limit) || down > 1) return false;
        bank[i] = {static_cast<int>(hits), down == 1};
    }
    return true;
}

bool within(std::int64_t v, std::int64_t low, std::int64_t high) { return v >= low && v <= high; }
bool finite_within(float v, float limit) { return std::fabs(v) <= limit; }  // false for NaN

}  // namespace

// The name must be "data\\", at least one more character, then ".ogg", and 64 characters at most.
// After the folder, only letters, digits, '_', '-' and '.' may appear, and ".." is refused
// anywhere. "data\\a.ogg" (10 characters) passes; "data\\.ogg" (9) does not.
bool sound_name_ok(const std::string &name) {
    const std::string folder = "data\\", ending = ".ogg";
    if (name.size() <= folder.size() + ending.size() || name.size() > 64) return false;
    if (!name.starts_with(folder) || !name.ends_with(ending) || name.find("..") != std::string::npos)
        return false;
    for (std::size_t i = folder.size(); i < name.size(); ++i) {
        const char c = name[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

// The game's globals are copied field by field; the random state, input, mixer and drawing state
// come from the platform.
snapshot take_snapshot(const state_printer &printer) {
    snapshot s;
    s.game_state = game_state;
    s.mini_game = mini_game;
    s.over_delay = over_delay;
    s.players = players;
    s.bubbles.assign(bubble_list.begin(), bubble_list.end());
    s.effects.assign(fx_list.begin(), fx_list.end());
    s.message = message;
    s.spawn_interval = spawn_interval;
    s.spawn_timer = spawn_timer;
    s.freeze_timer = freeze_timer;
    s.keg_blast = keg_blast;
    s.target_set = target_set;
    s.chain_kind = chain_kind;
    s.chain_count = chain_count;
    s.lost_kinds = lost_kinds;
    s.music_volume = music_volume;
    s.sfx_volume = sfx_volume;
    s.music_step = music_step;
    s.sfx_step = sfx_step;
    s.music_channel = music_channel.id;
    s.quit_requested = quit_requested;
    s.exit_cause = exit_cause;
    s.close_waiting = close_waiting;
    s.rnd = platform::rnd_state();
    s.input = platform::input_now();
    // Of the mixer's channels only the music's can still be reached by the game: an effect's channel is
    // forgotten as soon as it is started. The ids to come are the other thing the game sees of it.
    s.mixer = platform::mixer_now();
    std::erase_if(s.mixer.channels,
                  [](const platform::channel_picture &c) { return c.id != music_channel.id; });
    s.drawing = platform::drawing_now();
    s.unplayable_sounds = platform::unplayable_sounds();
    s.music_track = printer.music_track();
    return s;
}

// The same fields are written back that take_snapshot read, including the platform's random,
// input, mixer and drawing state and the printer's music track.
void apply_snapshot(const snapshot &s, state_printer &printer) {
    game_state = s.game_state;
    mini_game = s.mini_game;
    over_delay = s.over_delay;
    players = s.players;
    bubble_list.assign(s.bubbles.begin(), s.bubbles.end());
    fx_list.assign(s.effects.begin(), s.effects.end());
    message = s.message;
    spawn_interval = s.spawn_interval;
    spawn_timer = s.spawn_timer;
    freeze_timer = s.freeze_timer;
    keg_blast = s.keg_blast;
    target_set = s.target_set;
    chain_kind = s.chain_kind;
    chain_count = s.chain_count;
    lost_kinds = s.lost_kinds;
    music_volume = s.music_volume;
    sfx_volume = s.sfx_volume;
    music_step = s.music_step;
    sfx_step = s.sfx_step;
    music_channel = channel{s.music_channel};
    quit_requested = s.quit_requested;
    exit_cause = s.exit_cause;
    close_waiting = s.close_waiting;
    platform::restore_rnd_state(s.rnd);
    platform::restore_input(s.input);
    platform::restore_mixer(s.mixer);
    platform::restore_drawing(s.drawing);
    printer.set_music_track(s.music_track);
}

// The write order here is the read order of decode_snapshot; a field moved in one must move in the
// other.
std::vector<unsigned char> encode_snapshot(const snapshot &s) {
    byte_writer w;
    w.svar(static_cast<std::int32_t>(s.game_state));
    w.svar(static_cast<std::int32_t>(s.mini_game));
    w.svar(s.over_delay);
    for (const player_tag &p : s.players) write_record(w, p);
    w.var(s.bubbles.size());
    for (const bubble_tag &b : s.bubbles) write_record(w, b);
    w.var(s.effects.size());
    for (const specialfx_tag &f : s.effects) write_record(w, f);
    write_record(w, s.message);
    // Seven values in this order. decode_snapshot reads the first five together, then chain_kind
    // and chain_count on their own with tighter bounds.
    for (const std::int32_t v : {s.spawn_interval, s.spawn_timer, s.freeze_timer, s.keg_blast, s.target_set,
                                 s.chain_kind, s.chain_count})
        w.svar(v);
    for (const std::int32_t k : s.lost_kinds) w.svar(k);
    w.f32(s.music_volume);
    w.f32(s.sfx_volume);
    w.svar(s.music_step);
    w.svar(s.sfx_step);
    w.svar(s.music_channel);
    w.svar(s.quit_requested);
    w.svar(s.exit_cause);
    w.svar(s.close_waiting);

    // The random state is written as a fixed eight bytes.
    w.u64(s.rnd);
    write_buttons(w, s.input.keys);
    write_buttons(w, s.input.mouse);
    write_buttons(w, s.input.joy);
    w.svar(s.input.pointer_x);
    w.svar(s.input.pointer_y);
    w.f32(s.input.axis_x);
    w.f32(s.input.axis_y);
    w.svar(s.mixer.next_channel);
    w.var(s.mixer.channels.size());
    for (const platform::channel_picture &c : s.mixer.channels) {
        w.svar(c.id);
        w.text(c.sound);
        w.u8(c.looping ? 1 : 0);
        w.f32(c.volume);
        w.u8(c.running ? 1 : 0);
    }
    const platform::draw_state &d = s.drawing.state;
    w.u8(static_cast<unsigned>(d.blend));
    w.u8(static_cast<unsigned>(d.r));
    w.u8(static_cast<unsigned>(d.g));
    w.u8(static_cast<unsigned>(d.b));
    for (const float v : {d.alpha, d.rotation, d.sx, d.sy}) w.f32(v);
    w.svar(s.drawing.font);
    w.var(s.unplayable_sounds.size());
    for (const std::string &name : s.unplayable_sounds) w.text(name);
    // A flag byte says whether a track name follows.
    w.u8(s.music_track ? 1 : 0);
    if (s.music_track) w.text(*s.music_track);
    return std::move(w.bytes);
}

std::optional<snapshot> decode_snapshot(std::span<const unsigned char> bytes, std::string &why) {
    byte_reader r(bytes);
    snapshot s;
    bool in_range = true;
    // An out-of-range value only clears in_range and comes back truncated to 32 bits. The snapshot
    // is refused later, at the in_range tests.
    auto integer = [&](std::int64_t low, std::int64_t high) {
        const std::int64_t v = r.svar();
        if (!within(v, low, high)) in_range = false;
        return static_cast<std::int32_t>(v);
    };
    // Sets the reason and yields an empty optional that converts to the function's result.
    auto fail = [&](const std::string &what) {
        why = "the game's state " + what;
        return std::nullopt;
    };

    // Only screens from play to pause in the enum's order are accepted. A recording starts only
    // when the game is in play or pause.
    s.game_state = static_cast<screen>(
        integer(static_cast<std::int32_t>(screen::play), static_cast<std::int32_t>(screen::pause)));
    s.mini_game = static_cast<mini>(integer(0, mini_game_count - 1));
    s.over_delay = integer(-int_limit, int_limit);
    for (player_tag &p : s.players) p = read_record<player_tag>(r, in_range);
    const std::uint64_t bubbles = r.var();
    // The count is checked before any record is read, and the loop stops as soon as the reader
    // fails.
    if (bubbles > max_bubbles) return fail("holds too many bubbles");
    for (std::uint64_t i = 0; i < bubbles && r.ok(); ++i)
        s.bubbles.push_back(read_record<bubble_tag>(r, in_range));
    const std::uint64_t effects = r.var();
    if (effects > max_effects) return fail("holds too many effect sprites");
    for (std::uint64_t i = 0; i < effects && r.ok(); ++i)
        s.effects.push_back(read_record<specialfx_tag>(r, in_range));
    s.message = read_record<message_tag>(r, in_range);
    for (std::int32_t *v : {&s.spawn_interval, &s.spawn_timer, &s.freeze_timer, &s.keg_blast, &s.target_set})
        *v = integer(-int_limit, int_limit);
    s.chain_kind = integer(0, strip_frames - 1);
    s.chain_count = integer(-int_limit, int_limit);
    for (std::int32_t &k : s.lost_kinds) k = integer(0, strip_frames - 1);
    s.music_volume = r.f32();
    s.sfx_volume = r.f32();
    s.music_step = integer(0, 10);
    s.sfx_step = integer(0, 10);
    s.music_channel = integer(0, int_limit);
    // Only the resting values are accepted: 0 for quit_requested and close_waiting, and exit_none
    // for exit_cause.
    s.quit_requested = integer(0, 0);
    s.exit_cause = integer(exit_none, exit_none);
    s.close_waiting = integer(0, 0);
    // A cut is reported before ranges, since values read past it mean nothing.
    if (!r.ok()) return fail("is cut short");
    if (!in_range) return fail("holds a value out of range");
    for (const float v : {s.music_volume, s.sfx_volume})
        if (!(v >= 0.0f && v <= 2.0f)) return fail("holds a volume out of range");
    for (const player_tag &p : s.players)
        if (p.marooned < 0 || p.marooned > 3 || p.frame < 0 || p.frame >= strip_frames || p.flash_level < 0 ||
            p.flash_level > 255)
            return fail("holds a player out of range");
    // A mini game's player with three marooned is over, so a state like that cannot start a
    // recording; 2 is still accepted.
    if (s.players[s.mini_game].marooned > 2) return fail("holds a game already over");
    for (const bubble_tag &b : s.bubbles)
        if (b.frame < 0 || b.frame >= strip_frames) return fail("holds a bubble of no item");
    for (const specialfx_tag &f : s.effects)
        if (f.frame < 0 || f.frame > frame_blast) return fail("holds an effect sprite of no picture");

    s.rnd = r.u64();
    if (!read_buttons(r, s.input.keys) || !read_buttons(r, s.input.mouse) || !read_buttons(r, s.input.joy))
        return fail("holds a button out of range");
    s.input.pointer_x = integer(-int_limit, int_limit);
    s.input.pointer_y = integer(-int_limit, int_limit);
    s.input.axis_x = r.f32();
    s.input.axis_y = r.f32();
    if (!finite_within(s.input.axis_x, 1.0f) || !finite_within(s.input.axis_y, 1.0f))
        return fail("holds a joystick axis out of range");

    // Channel ids start at 1. Each id read must lie below next_channel and appear only once, which
    // the set keeps track of.
    s.mixer.next_channel = integer(1, int_limit);
    const std::uint64_t channels = r.var();
    if (channels > max_channels) return fail("holds too many sound channels");
    std::set<std::int32_t> ids;
    for (std::uint64_t i = 0; i < channels && r.ok(); ++i) {
        platform::channel_picture c;
        c.id = integer(1, int_limit);
        c.sound = r.text(max_text);
        const unsigned looping = r.u8();
        c.volume = r.f32();
        const unsigned running = r.u8();
        // A cut ends the loop; the final ok() test reports it.
        if (!r.ok()) break;
        if (looping > 1 || running > 1 || !(c.volume >= 0.0f && c.volume <= 2.0f) ||
            (!c.sound.empty() && !sound_name_ok(c.sound)) || c.id >= s.mixer.next_channel ||
            !ids.insert(c.id).second)
            return fail("holds a sound channel out of range");
        c.looping = looping == 1;
        c.running = running == 1;
        s.mixer.channels.push_back(std::move(c));
    }
    platform::draw_state &d = s.drawing.state;
    d.blend = static_cast<int>(r.u8());
    d.r = static_cast<int>(r.u8());
    d.g = static_cast<int>(r.u8());
    d.b = static_cast<int>(r.u8());
    for (float *v : {&d.alpha, &d.rotation, &d.sx, &d.sy}) {
        *v = r.f32();
        // Out-of-range drawing floats are reported at the in_range test near the end.
        if (!finite_within(*v, float_limit)) in_range = false;
    }
    s.drawing.font = integer(0, int_limit);
    // The blend must lie between blend_mask and blend_shade in their numeric order.
    if (d.blend < blend_mask || d.blend > blend_shade) return fail("holds an unknown blend mode");
    const std::uint64_t sounds = r.var();
    if (sounds > max_sounds) return fail("names too many silent sounds");
    for (std::uint64_t i = 0; i < sounds && r.ok(); ++i) {
        s.unplayable_sounds.push_back(r.text(max_text));
        // Each name is tested only when it was read whole; a cut name is left for the final ok()
        // test.
        if (r.ok() && !sound_name_ok(s.unplayable_sounds.back())) return fail("names a sound no game has");
    }
    const unsigned has_track = r.u8();
    if (has_track == 1) {
        s.music_track = r.text(max_text);
        if (r.ok() && !sound_name_ok(*s.music_track)) return fail("names a sound no game has");
    } else if (has_track != 0) {
        return fail("is damaged");
    }
    if (!r.ok()) return fail("is cut short");
    if (!in_range) return fail("holds a value out of range");
    // Bytes left after the last field are refused, so the snapshot's size must match its content
    // exactly.
    if (!r.at_end()) return fail("is followed by bytes that belong to nothing");
    return s;
}

}  // namespace replay
