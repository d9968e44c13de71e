// The item kinds: the frames of the sprite strip and, in one row per kind, everything the rules say
// about a kind: its name, whether it is a character, what a chain of it pays, what it costs to land.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Frames of the strip `sprites`, as bubble_tag.frame, specialfx_tag.frame, chain_kind and lost_kinds
// hold them. A bubble is drawn as its item, then the ring and the shine over it.
constexpr std::int32_t frame_ring = 0;
constexpr std::int32_t frame_shine = 1;
constexpr std::int32_t item_captain = 2;
constexpr std::int32_t item_crewman = 3;
constexpr std::int32_t item_crewwoman = 4;
constexpr std::int32_t item_chest = 5;
constexpr std::int32_t item_rum = 6;
constexpr std::int32_t item_parrot = 7;
constexpr std::int32_t item_keg = 8;
constexpr std::int32_t item_stopwatch = 9;
constexpr std::int32_t strip_frames = 10;
// Not a strip frame: an effect sprite of this frame shows blast_image, the keg's explosion.
constexpr std::int32_t frame_blast = 10;
// chain_kind when no chain is being built.
constexpr std::int32_t no_chain = 0;

struct item_kind_info {
    const char *label;             // its name in a landing banner ("Booty Penalty -500 pts")
    bool character;                // marooned when it lands; three of them end the game
    bool chains;                   // pops of it in a row build a catch chain; popped, it flies to the middle
    std::int32_t chain_value;      // points per bubble when its chain is paid
    std::size_t chain_label;       // its text in bonus_labels
    std::int32_t landing_penalty;  // points it costs when it lands (a character: when marooned)
};

// One row per frame of the strip; the ring and the shine are no items and have empty rows.
constexpr std::array<item_kind_info, strip_frames> item_kinds = {{
    {"", false, false, 0, 0, 0},              // frame_ring
    {"", false, false, 0, 0, 0},              // frame_shine
    {"Captain", true, true, 500, 0, -250},    // item_captain
    {"Crewman", true, true, 250, 1, -250},    // item_crewman
    {"Crewwoman", true, true, 250, 1, -250},  // item_crewwoman
    {"Booty", false, true, 1000, 2, -500},    // item_chest
    {"Rum", false, true, 150, 3, -250},       // item_rum
    {"Parrot", true, true, 75, 4, -250},      // item_parrot
    {"Keg", false, false, 0, 0, -100},        // item_keg
    {"Time", false, false, 0, 0, -100},       // item_stopwatch
}};

// The row of a kind; anything outside the strip (no_chain's 0 is the ring's empty row) reads as empty.
inline const item_kind_info &item_info(std::int32_t kind) {
    return kind >= 0 && kind < strip_frames ? item_kinds[static_cast<std::size_t>(kind)] : item_kinds[0];
}
