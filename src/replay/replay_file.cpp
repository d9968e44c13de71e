// The replay file, little-endian throughout:
//   magic (8 bytes), format version (u16), the file's whole size (u32), the game's version (text),
//   mini game (u8), date (i64), final score (i32), frames (u32), how it ended (u8), flags (u8),
//   the snapshot (size, bytes), the events (their size, count, and deflated size, deflated bytes),
//   the check values (count, u64 each), and a CRC-32 of every byte before it.
// An event is a byte holding its kind (low 3 bits), whether it came between frames (bit 3) and the
// frames since the previous event (high 4 bits; 15 says a number follows), then its values: a button its
// code and state, a move its distance from the previous move, an axis its number and value, an inactive
// wait its count.
#include "replay/replay_file.h"

#include <zlib.h>

#include <cmath>

#include "replay/bytes.h"

// The game's version, from the build's project line: a recording names it, so it must never be guessed.
#ifndef SALTBURST_VERSION
#error "SALTBURST_VERSION is not defined"
#endif

namespace replay {
namespace {

using kind = platform::input_event::kind;

constexpr unsigned char magic[8] = {0x89, 'S', 'B', 'R', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t magic_size = sizeof magic;
// 8 + 2 + 4 = 14 bytes precede the game's version; the size field sits at offset 10.
constexpr std::size_t fixed_start = magic_size + 2 + 4;  // magic, format version, size
constexpr std::size_t max_snapshot = 1 << 20;
constexpr std::size_t max_events_size = 64 << 20;
// 2^24 bounds a decoded pointer coordinate and an inactive wait, so each fits an int.
constexpr std::int64_t value_limit = std::int64_t{1} << 24;
constexpr unsigned delta_escape = 15;
// Bit 3 of an event's head byte; the kind takes bits 0–2 and the frame delta bits 4–7.
constexpr unsigned between_bit = 8;

// The three-bit code written for each kind; the kinds table below is its inverse and must keep the
// same order.
constexpr unsigned kind_code(kind k) {
    switch (k) {
        case kind::key:
            return 0;
        case kind::mouse_button:
            return 1;
        case kind::joy_button:
            return 2;
        case kind::move:
            return 3;
        case kind::joy_axis:
            return 4;
        case kind::inactive:
            return 5;
        case kind::close:
            return 6;
        case kind::joy_gone:
            return 7;
    }
    return 0;
}

constexpr kind kinds[8] = {kind::key,      kind::mouse_button, kind::joy_button, kind::move,
                           kind::joy_axis, kind::inactive,     kind::close,      kind::joy_gone};

// Frames and move positions are written as differences from the previous event, both starting from
// 0. For events at frames 0, 3 and 20, the head bytes carry deltas 0 and 3, then 15 followed by
// svar(17), because 17 does not fit below the escape.
std::vector<unsigned char> encode_events(const std::vector<platform::taped_event> &events) {
    byte_writer w;
    int frame = 0;
    int x = 0, y = 0;
    for (const platform::taped_event &t : events) {
        const platform::input_event &e = t.event;
        const std::int64_t delta = static_cast<std::int64_t>(t.frame) - frame;
        frame = t.frame;
        // A negative delta also takes the escape, since only 0–14 fit the nibble.
        const bool small = delta >= 0 && delta < delta_escape;
        w.u8(kind_code(e.what) | (t.between_frames ? between_bit : 0u) |
             (small ? static_cast<unsigned>(delta) : delta_escape) << 4);
        if (!small) w.svar(delta);
        switch (e.what) {
            case kind::key:
            case kind::mouse_button:
            case kind::joy_button:
                // Code and state become one number, code × 3 + state + 1, for a state in −1..1:
                // code 40 with state 1 gives 122, which decoding splits as 122 / 3 = 40 and 122 %
                // 3 − 1 = 1.
                w.var(static_cast<std::uint64_t>(e.a) * 3 + static_cast<std::uint64_t>(e.b + 1));
                break;
            case kind::move:
                w.svar(static_cast<std::int64_t>(e.a) - x);
                w.svar(static_cast<std::int64_t>(e.b) - y);
                x = e.a;
                y = e.b;
                break;
            case kind::joy_axis:
                // The axis number takes one byte and its value four.
                w.u8(static_cast<unsigned>(e.a));
                w.f32(e.value);
                break;
            case kind::inactive:
                w.var(static_cast<std::uint64_t>(e.a));
                break;
            case kind::close:
            case kind::joy_gone:
                break;
        }
    }
    return std::move(w.bytes);
}

// Reads `count` events of a recording `frames` long; "" when they are right, else what is wrong.
std::string decode_events(std::span<const unsigned char> bytes, std::uint64_t count, int frames,
                          std::vector<platform::taped_event> &out) {
    byte_reader r(bytes);
    std::int64_t frame = 0;
    std::int64_t x = 0, y = 0;
    // Within one frame, events taken in the frame's pass come before those between frames. This
    // tracks the previous event's side to hold that order.
    bool between = false;  // the previous event came between frames
    for (std::uint64_t n = 0; n < count; ++n) {
        const unsigned head = r.u8();
        std::int64_t delta = head >> 4;
        if (delta == delta_escape) delta = r.svar();
        if (!r.ok()) return "the events are cut short";
        // The frame named in the message is clamped at 0 so a large negative delta cannot print a
        // negative frame.
        if (delta < 0) {
            const std::int64_t earlier = delta < -frame ? 0 : frame + delta;
            return "an event for frame " + std::to_string(earlier) + " comes after one for frame " +
                   std::to_string(frame);
        }
        // Compared as a difference so the sum cannot overflow: with frames 100 and frame 90, a
        // delta of 11 is refused.
        if (delta > frames - frame) return "an event comes after the last frame";
        const bool now_between = (head & between_bit) != 0;
        // Once an event between frames has been read, the frame's pass is over, so an in-frame
        // event with no delta after it is refused.
        if (delta == 0 && between && !now_between)
            return "an event of frame " + std::to_string(frame) + " comes after the frame's end";
        frame += delta;
        between = now_between;
        platform::input_event e;
        // Masking with 7 always gives an index into the eight-entry table, so every head byte
        // names a kind.
        e.what = kinds[head & 7];
        switch (e.what) {
            case kind::key:
            case kind::mouse_button:
            case kind::joy_button: {
                const std::uint64_t v = r.var();
                // Codes above 0xFFFF are refused, which also keeps the cast to int within range.
                if (v / 3 > 0xFFFF) return "an event names no button";
                e.a = static_cast<int>(v / 3);
                e.b = static_cast<int>(v % 3) - 1;
                break;
            }
            case kind::move: {
                const std::int64_t dx = r.svar(), dy = r.svar();
                // Each step is bounded before it is added, so the running sums stay far from
                // overflowing. The positions are then held within ±2^24 and fit an int.
                if (dx < -2 * value_limit || dx > 2 * value_limit || dy < -2 * value_limit ||
                    dy > 2 * value_limit)
                    return "a move leaves every screen";
                x += dx;
                y += dy;
                if (x < -value_limit || x > value_limit || y < -value_limit || y > value_limit)
                    return "a move leaves every screen";
                e.a = static_cast<int>(x);
                e.b = static_cast<int>(y);
                break;
            }
            case kind::joy_axis:
                e.a = static_cast<int>(r.u8());
                e.value = r.f32();
                // The negated comparison refuses NaN as well as values beyond ±1.
                if (!(std::fabs(e.value) <= 1.0f)) return "a joystick axis reads beyond its ends";
                break;
            case kind::inactive: {
                const std::uint64_t v = r.var();
                // A wait of 0 and one above 2^24 are both refused.
                if (v == 0 || v > static_cast<std::uint64_t>(value_limit))
                    return "an inactive wait of no length";
                e.a = static_cast<int>(v);
                break;
            }
            case kind::close:
            case kind::joy_gone:
                break;
        }
        // One test after the values covers a cut in any of the reads above.
        if (!r.ok()) return "the events are cut short";
        out.push_back({static_cast<int>(frame), e, between});
    }
    // Every byte of the unpacked events must belong to the declared count of events.
    if (!r.at_end()) return "bytes follow the last event";
    return "";
}

// zlib's crc32 is seeded with its own initial value, so the result is the standard CRC-32 of the
// bytes.
std::uint32_t crc_of(std::span<const unsigned char> bytes) {
    return static_cast<std::uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

read_result refuse(const std::string &why) { return {std::nullopt, why}; }

// Reads the file; the snapshot and the events only when `whole`.
read_result read(std::span<const unsigned char> bytes, bool whole) {
    if (bytes.empty()) return refuse("empty file");
    // Only as many magic bytes as the file holds are compared. A five-byte file that begins with
    // the magic is therefore reported as truncated, not as foreign.
    const std::size_t have = std::min(bytes.size(), magic_size);
    if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(have), magic))
        return refuse("not a Saltburst replay");
    if (bytes.size() < fixed_start)
        return refuse("truncated: " + std::to_string(bytes.size()) + " bytes, too few for a replay");
    byte_reader r(bytes);
    r.raw(magic_size);
    const unsigned format = r.u16();
    if (format != format_version)
        return refuse("replay format " + std::to_string(format) + "; this build reads format " +
                      std::to_string(format_version));
    const std::uint32_t size = r.u32();
    // The size field must equal the file's length exactly; a larger value means truncation and a
    // smaller one means trailing bytes.
    if (size > bytes.size())
        return refuse("truncated: " + std::to_string(bytes.size()) + " of " + std::to_string(size) +
                      " bytes");
    if (size < bytes.size())
        return refuse("damaged: " + std::to_string(bytes.size()) + " bytes where the replay has " +
                      std::to_string(size));
    // 14 fixed bytes plus the 4-byte CRC is the least a size may claim, which keeps size − 4 from
    // wrapping.
    if (size < fixed_start + 4) return refuse("damaged: too short to hold a replay");
    // The CRC covers every byte but its own four, the same span that encode hashes.
    const std::span<const unsigned char> body = bytes.first(size - 4);
    byte_reader tail(bytes.subspan(size - 4));
    if (crc_of(body) != tail.u32()) return refuse("damaged: the checksum does not match");

    byte_reader b(body);
    b.raw(fixed_start);
    recording rec;
    rec.game_version = b.text(32);
    // The version is compared only when it was read whole; a cut header is reported further down
    // instead.
    if (b.ok() && rec.game_version != game_version())
        return refuse("made by Saltburst " + rec.game_version + "; this is Saltburst " + game_version());
    const unsigned mini_number = b.u8();
    rec.date = b.i64();
    rec.score = b.i32();
    const std::uint32_t frames = b.u32();
    const unsigned end = b.u8();
    const unsigned flags = b.u8();
    // One ok() test after all the header reads covers a cut in any of them.
    if (!b.ok()) return refuse("damaged: the header is cut short");
    if (mini_number >= mini_game_count) return refuse("damaged: no such mini game");
    if (rec.score < 0) return refuse("damaged: a score below zero");
    if (frames < 1 || frames > static_cast<std::uint32_t>(max_frames))
        return refuse("damaged: no such length");
    // 1..5 are exactly the game_end values, so the cast below always names one.
    if (end < 1 || end > 5) return refuse("damaged: no such end of a game");
    // Only bit 0, the pointer-bounded flag, is defined.
    if (flags > 1) return refuse("damaged: unknown flags");
    rec.mini_game = static_cast<mini>(mini_number);
    rec.frames = static_cast<std::int32_t>(frames);
    rec.end = static_cast<game_end>(end);
    rec.pointer_bounded = flags == 1;

    const std::uint64_t snapshot_size = b.var();
    // The snapshot is capped at 1 MiB before its bytes are taken.
    if (!b.ok() || snapshot_size > max_snapshot) return refuse("damaged: the snapshot is out of bounds");
    const std::span<const unsigned char> snap = b.raw(static_cast<std::size_t>(snapshot_size));
    const std::uint64_t events_size = b.var();
    const std::uint64_t event_count = b.var();
    const std::uint64_t packed_size = b.var();
    // Deflate packs at most 1032 bytes into one, so a larger claim is no deflated stream of ours.
    if (!b.ok() || events_size > max_events_size || event_count > events_size || packed_size > b.left() ||
        events_size > 1032 * packed_size + 64)
        return refuse("damaged: the events are out of bounds");
    const std::span<const unsigned char> packed = b.raw(static_cast<std::size_t>(packed_size));
    const std::uint64_t check_count = b.var();
    // The count must match check_frames for the stated length, and the 8-byte values must end the
    // body exactly. For 130 frames, checks fall at 60, 120 and 130, so three values and 24 bytes
    // remain.
    const std::vector<int> at = check_frames(rec.frames);
    if (!b.ok() || check_count != at.size() || b.left() != 8 * check_count)
        return refuse("damaged: the check values do not fit the length");
    for (std::uint64_t i = 0; i < check_count; ++i) rec.checks.push_back(b.u64());
    // A header read stops here, before copying the snapshot or inflating the events, but only
    // after every check above.
    if (!whole) return {std::move(rec), ""};

    rec.snapshot.assign(snap.begin(), snap.end());
    std::vector<unsigned char> events(static_cast<std::size_t>(events_size));
    uLongf unpacked = static_cast<uLongf>(events.size());
    // The inflated events must fill the declared size exactly.
    if (uncompress(events.data(), &unpacked, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        unpacked != events.size())
        return refuse("damaged: the events do not unpack");
    if (const std::string why = decode_events(events, event_count, rec.frames, rec.events); !why.empty())
        return refuse("damaged: " + why);
    return {std::move(rec), ""};
}

}  // namespace

const std::string &game_version() {
    static const std::string v = SALTBURST_VERSION;
    return v;
}

// For 120 frames this gives 60 and 120; for 130 it gives 60, 120 and 130; for 30 it gives only 30.
std::vector<int> check_frames(int frames) {
    std::vector<int> at;
    for (int f = check_interval; f <= frames; f += check_interval) at.push_back(f);
    if (at.empty() || at.back() != frames) at.push_back(frames);
    return at;
}

std::vector<unsigned char> encode(const recording &r) {
    const std::vector<unsigned char> events = encode_events(r.events);
    // compressBound gives a buffer deflate cannot overrun; the vector is trimmed to the packed
    // length afterwards.
    uLongf packed_size = compressBound(static_cast<uLong>(events.size()));
    std::vector<unsigned char> packed(packed_size);
    compress2(packed.data(), &packed_size, events.data(), static_cast<uLong>(events.size()),
              Z_BEST_COMPRESSION);
    packed.resize(packed_size);

    byte_writer w;
    w.raw(magic);
    w.u16(format_version);
    // Four placeholder bytes, patched once the whole length is known.
    w.u32(0);  // the size, once known
    w.text(r.game_version);
    w.u8(static_cast<unsigned>(r.mini_game));
    w.i64(r.date);
    w.i32(r.score);
    w.u32(static_cast<std::uint32_t>(r.frames));
    w.u8(static_cast<unsigned>(r.end));
    w.u8(r.pointer_bounded ? 1 : 0);
    w.var(r.snapshot.size());
    w.raw(r.snapshot);
    w.var(events.size());
    w.var(r.events.size());
    w.var(packed.size());
    w.raw(packed);
    w.var(r.checks.size());
    for (const std::uint64_t c : r.checks) w.u64(c);
    // The size counts the CRC that is yet to be appended.
    const auto size = static_cast<std::uint32_t>(w.bytes.size() + 4);
    // The size is stored little-endian at offset 10, after the 8-byte magic and 2-byte format
    // version.
    for (int i = 0; i < 4; ++i) w.bytes[magic_size + 2 + i] = static_cast<unsigned char>(size >> (8 * i));
    // The CRC is taken after the size is patched, so it covers the same bytes read() checks.
    w.u32(crc_of(w.bytes));
    return std::move(w.bytes);
}

// Only decode fills the snapshot and events; both functions run the same checks on the rest of the
// file.
read_result decode(std::span<const unsigned char> bytes) { return read(bytes, true); }

read_result decode_header(std::span<const unsigned char> bytes) { return read(bytes, false); }

}  // namespace replay
