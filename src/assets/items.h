// The item kinds: the frames of the sprite strip and, in one row per kind, everything the rules say
// about a kind: whether it is a character, what a chain of it pays and says, what it costs to land, what
// its pop sets off.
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

// What the characters share: a marooned one costs the same, and the crewman and the crewwoman, two kinds
// that never chain together, pay and read alike.
constexpr std::int32_t marooned_points = -250;
constexpr std::int32_t crew_value = 250;
constexpr const char *crew_label = "x Crew Bonus: ";

struct item_kind_info {
    const char *penalty_label;     // its name in the banner of a landing penalty ("Booty Penalty -500 pts")
    bool character;                // marooned when it lands; the third ends the game
    bool chains;                   // pops of it in a row build a catch chain; popped, it flies to the middle
    std::int32_t chain_value;      // points per bubble when its chain is paid
    const char *chain_label;       // the paid chain's banner, after its length: "3x Captain Bonus: 1500"
    std::int32_t landing_penalty;  // points it costs when it lands (a character: when marooned)
    std::int32_t blast_points;     // popped: a blast (below) paying this for each bubble, itself included
    std::int32_t freeze_frames;    // popped: the field stands still this many frames (anew if frozen)
};

// One row per frame of the strip; the ring and the shine are no items and have empty rows.
//   A popped powder keg pays out a running chain of two or more but keeps it, then blows up every keg and
//   every bubble of the chain's kind on the field for its blast points each (the bubbles it takes pay no
//   pop, count toward no goal and leave an explosion). A popped stopwatch leaves the chain alone.
// clang-format off
constexpr std::array<item_kind_info, strip_frames> item_kinds = {{
    // penalty char  chains chain       chain label          landing          blast freeze
    {"",      false, false, 0,          "",                  0,               0,    0},    // frame_ring
    {"",      false, false, 0,          "",                  0,               0,    0},    // frame_shine
    {"",      true,  true,  500,        "x Captain Bonus: ", marooned_points, 0,    0},    // item_captain
    {"",      true,  true,  crew_value, crew_label,          marooned_points, 0,    0},    // item_crewman
    {"",      true,  true,  crew_value, crew_label,          marooned_points, 0,    0},    // item_crewwoman
    {"Booty", false, true,  1000,       "x Booty Bonus: ",   -500,            0,    0},    // item_chest
    {"Rum",   false, true,  150,        "x Rum Bonus: ",     -250,            0,    0},    // item_rum
    {"",      true,  true,  75,         "x Parrot Bonus: ",  marooned_points, 0,    0},    // item_parrot
    {"Keg",   false, false, 0,          "",                  -100,            100,  0},    // item_keg
    {"Time",  false, false, 0,          "",                  -100,            0,    100},  // item_stopwatch
}};
// clang-format on

// Every row says what its table needs: a kind that chains pays and names its chain, and no other does; a
// lost kind that is no character names its penalty.
constexpr bool item_rows_complete() {
    for (const item_kind_info &k : item_kinds) {
        if (k.chains != (k.chain_value > 0) || k.chains == (k.chain_label[0] == '\0')) return false;
        if (!k.character && k.landing_penalty != 0 && k.penalty_label[0] == '\0') return false;
    }
    return true;
}
static_assert(item_rows_complete());

// The row of a kind; anything outside the strip (no_chain's 0 is the ring's empty row) reads as empty.
inline const item_kind_info &item_info(std::int32_t kind) {
    return kind >= 0 && kind < strip_frames ? item_kinds[static_cast<std::size_t>(kind)] : item_kinds[0];
}
