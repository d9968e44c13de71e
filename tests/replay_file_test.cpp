// The replay file: what is written is read back exactly, and every damaged, truncated or foreign file
// is refused with its reason, never read in part.
#include "replay/replay_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

using kind = platform::input_event::kind;
using bytes = std::vector<unsigned char>;

// A small recording with every kind of event, deltas past the one-byte ones, moves to and fro.
replay::recording sample() {
    // Builds one recording that fills every field the file holds, so the round trip below compares
    // each of them against a known value.
    replay::recording r;
    r.game_version = replay::game_version();
    r.mini_game = mini::dizzyburst;
    r.date = 1735689600;
    r.score = 1840;
    r.frames = 150;
    r.end = replay::game_end::escape;
    r.pointer_bounded = true;
    r.snapshot = {1, 2, 3, 250, 0};
    r.events = {
        {0, {kind::move, 320, 265}},
        {0, {kind::mouse_button, mouse_left, 1}},
        {3, {kind::mouse_button, 1, 0}},
        {3, {kind::key, key_left_ctrl, -1}},
        {40, {kind::move, -20, 500}},
        {41, {kind::move, 639, 0}},
        {41, {kind::joy_axis, 1, 0, -0.5f}},
        {99, {kind::joy_button, 31, 1}},
        {99, {kind::joy_gone}},
        {120, {kind::inactive, 37}},
        {150, {kind::close}},
        {150, {kind::key, 255, 0}},
        {150, {kind::key, key_escape, -1}, true},
    };
    r.checks = {0x0123456789abcdefULL, 0xfedcba9876543210ULL, 42};  // frames 60, 120, 150
    return r;
}

// CRC-32 of the first n bytes of b; crc32(0, Z_NULL, 0) gives zlib's starting value, so the result
// matches a checksum computed in one pass.
std::uint32_t crc_of(const bytes &b, std::size_t n) {
    return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(n)));
}

// The bytes after an edit, with the size and checksum a writer would have given them.
bytes resealed(bytes b) {
    // Takes the size before any byte is changed; the buffer must hold at least 14 bytes so that
    // offsets 10 to 13 and the last four exist.
    const auto n = static_cast<std::uint32_t>(b.size());
    // Writes the whole file's length least significant byte first at offsets 10 to 13; a 300-byte
    // file gets 0x2C, 0x01, 0, 0.
    for (int i = 0; i < 4; ++i) b[10 + i] = static_cast<unsigned char>(n >> (8 * i));
    // The checksum covers every byte but the last four, including the size just written, so the
    // size has to go in first or the checksum would be stale.
    const std::uint32_t crc = crc_of(b, n - 4);
    // Stores the checksum least significant byte first in the file's last four bytes.
    for (int i = 0; i < 4; ++i) b[n - 4 + i] = static_cast<unsigned char>(crc >> (8 * i));
    return b;
}

}  // namespace

TEST(replay_file, what_is_written_is_read_back_exactly) {
    const replay::recording r = sample();
    // Goes through the encoded bytes rather than comparing in memory, so every field must survive
    // the writer and the reader.
    const replay::read_result back = replay::decode(replay::encode(r));
    // On failure, the decoder's own reason is printed beside the assertion.
    ASSERT_TRUE(back.replay) << back.error;
    const replay::recording &b = *back.replay;
    EXPECT_EQ(b.game_version, r.game_version);
    EXPECT_EQ(b.mini_game, r.mini_game);
    EXPECT_EQ(b.date, r.date);
    EXPECT_EQ(b.score, r.score);
    EXPECT_EQ(b.frames, r.frames);
    EXPECT_EQ(b.end, r.end);
    EXPECT_EQ(b.pointer_bounded, r.pointer_bounded);
    EXPECT_EQ(b.snapshot, r.snapshot);
    EXPECT_EQ(b.checks, r.checks);
    // Stops here if the counts differ, so the indexed loop below never reads past the shorter
    // list.
    ASSERT_EQ(b.events.size(), r.events.size());
    for (std::size_t i = 0; i < r.events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.events[i].frame, r.events[i].frame);
        EXPECT_EQ(b.events[i].event.what, r.events[i].event.what);
        EXPECT_EQ(b.events[i].event.a, r.events[i].event.a);
        EXPECT_EQ(b.events[i].event.b, r.events[i].event.b);
        EXPECT_EQ(b.events[i].event.value, r.events[i].event.value);
        EXPECT_EQ(b.events[i].between_frames, r.events[i].between_frames);
    }
    // The header alone, as a listing reads it.
    const replay::read_result head = replay::decode_header(replay::encode(r));
    ASSERT_TRUE(head.replay) << head.error;
    EXPECT_EQ(head.replay->score, r.score);
    EXPECT_TRUE(head.replay->events.empty());
}

// check_frames gives every multiple of 60 up to the frame count, plus the count itself when it is
// not one; 61 gives {60, 61}, while 180 ends on a multiple and adds nothing more.
TEST(replay_file, check_values_fall_every_sixty_frames_and_on_the_last) {
    struct {
        int frames;
        std::vector<int> at;
    } cases[] = {
        {1, {1}}, {59, {59}}, {60, {60}}, {61, {60, 61}}, {150, {60, 120, 150}}, {180, {60, 120, 180}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(replay::check_frames(c.frames), c.at);
    }
}

TEST(replay_file, a_bad_file_is_refused_with_its_reason) {
    const bytes good = replay::encode(sample());
    const std::size_t n = good.size();
    // Each case edits its own copy of the good bytes, so one edit never leaks into another case.
    auto with = [&](auto edit) {
        bytes b = good;
        edit(b);
        return b;
    };
    // An event for frame 5 after one for frame 9, written whole with a right checksum.
    replay::recording backwards = sample();
    // The encoder writes these out of order without complaint, so the refusal has to come from the
    // reader's order check.
    backwards.events = {{9, {kind::key, 'A', -1}}, {5, {kind::key, 'B', -1}}};
    // One that came with frame 7's picture after one that came after the frame had ended.
    replay::recording inside_out = sample();
    inside_out.events = {{7, {kind::key, 'A', -1}, true}, {7, {kind::key, 'B', -1}}};
    replay::recording other_version = sample();
    other_version.game_version = "0.9";
    struct {
        const char *what;
        bytes file;
        std::string error;
    } cases[] = {
        {"empty", {}, "empty file"},
        {"wrong magic", with([](bytes &b) { b[1] = 'X'; }), "not a Saltburst replay"},
        {"a text file", bytes{'1', '0', ' ', 'k', 'e', 'y', '\n'}, "not a Saltburst replay"},
        {"another format", with([](bytes &b) { b[8] = 2; }), "replay format 2; this build reads format 1"},
        {"another game version", replay::encode(other_version),
         "made by Saltburst 0.9; this is Saltburst " + replay::game_version()},
        {"a flipped bit", with([&](bytes &b) { b[n / 2] ^= 0x10; }), "damaged: the checksum does not match"},
        {"a byte too many", with([](bytes &b) { b.push_back(0); }),
         "damaged: " + std::to_string(n + 1) + " bytes where the replay has " + std::to_string(n)},
        {"an event before the previous one", replay::encode(backwards),
         "damaged: an event for frame 5 comes after one for frame 9"},
        {"a frame's event after its end", replay::encode(inside_out),
         "damaged: an event of frame 7 comes after the frame's end"},
        {"another mini game, resealed",
         resealed(with([](bytes &b) { b[15 + replay::game_version().size()] = 3; })),
         "damaged: no such mini game"},
    };
    // Every case must be refused outright, with the exact reason and no partly read replay.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const replay::read_result r = replay::decode(c.file);
        EXPECT_FALSE(r.replay);
        EXPECT_EQ(r.error, c.error);
    }
}

TEST(replay_file, a_file_cut_short_anywhere_is_refused) {
    const bytes good = replay::encode(sample());
    // Tries every proper prefix, from one byte up to one short of the whole; the zero-length file
    // is the "empty" case above.
    for (std::size_t len = 1; len < good.size(); ++len) {
        SCOPED_TRACE(len);
        // The length is converted to a signed offset for the iterator arithmetic.
        const bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len));
        const replay::read_result r = replay::decode(cut);
        ASSERT_FALSE(r.replay);
        EXPECT_TRUE(r.error.starts_with("truncated: ")) << r.error;
        // Even resealed, a cut file never reads whole (once the cut spares the game's version).
        if (len >= 15 + replay::game_version().size() + 4) {
            // Resealing makes the size and checksum agree with the cut bytes, so the refusal must
            // come from their content and is reported as damage rather than truncation.
            const replay::read_result again = replay::decode(resealed(cut));
            EXPECT_FALSE(again.replay);
            EXPECT_TRUE(again.error.starts_with("damaged: ")) << again.error;
        }
    }
}
