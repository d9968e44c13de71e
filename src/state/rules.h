// The rules of play as numbers: one row per mini game, then what every mini game shares, each with what
// it means. To change a rule, change its value here; the code names the value wherever it applies it.
// What each item kind is, pays and costs (chains, penalties, the keg's blast, the stopwatch's freeze) is
// its row in assets/items.h.
#pragma once

#include <cstdint>

#include "state/state.h"

// How a bubble is popped.
enum class pop_test : std::int32_t {
    touch,   // the cursor over the bubble, showing the bubble's kind at nearly its angle; no button
    thrust,  // a thrust of the sword that has popped nothing yet, over a spinning bubble
};

struct mini_game_rules {
    const char *name;             // in the menu: "Mini Game: Saltburst!"
    std::int32_t fixed_interval;  // frames between waves, set at every play frame; 0: it shrinks (below)
    std::int32_t wave_size;       // bubbles a wave: one, or a row
    float wave_spread;            // the first bubble's x lies in [wave_left, wave_left + wave_spread)
    std::int32_t wave_pitch;      // x from one bubble of a row to the next
    float fall;                   // pixels a bubble falls each frame the field is not frozen
    float item_scale;             // a bubble's item and its effects (the ring: ring_scale_over larger)
    float spin;                   // degrees a frame a spinning bubble's item turns; 0: no bubble spins
    pop_test pop;                 // how a bubble is popped
    float pop_reach;              // a pop needs the pointer less than this from the bubble along each axis
    float pop_angle_window;       // touch: the angles less than this apart (not wrapped at 360)
    float turn_step;              // degrees a frame the turn buttons turn the cursor; 0: they do nothing
    bool takes_target_angle;      // the cursor takes each new target's angle by itself
    bool still_lands_safely;      // a bubble that does not spin lands without harm
    float cursor_scale;           // the cursor's item, or the sword
    int pointer_top;              // the highest the pointer goes in play
};

// clang-format off
constexpr per_mini_game<mini_game_rules> mini_game_table = {{{
    // name         interval wave spread pitch fall scale spin
    //              pop               reach angle turn takes  safe   cursor top
    {"Saltburst!",  0,       1,   384,   0,    1,   0.6f, 0,
                    pop_test::touch,  25,   15,   4,   false, false, 0.6f,  120},
    {"Dizzyburst!", 40,      1,   384,   0,    2,   0.6f, 0,
                    pop_test::touch,  25,   15,   0,   true,  false, 0.6f,  120},
    {"Bladeburst!", 100,     5,   80,    80,   1,   0.4f, 1,
                    pop_test::thrust, 80,   0,    0,   false, true,  0.8f,  60},
}}};
// clang-format on

// The row of the mini game being played.
inline const mini_game_rules &rules() { return mini_game_table[mini_game]; }

// --- Waves
// Every game starts with first_spawn_interval and its spawn timer full, so its first frame spawns a wave.
constexpr std::int32_t first_spawn_interval = 160;
constexpr std::int32_t interval_shrink = 10;    // a shrinking interval loses this at each completed round...
constexpr std::int32_t shortest_interval = 60;  // ...while it is above this
constexpr float wave_left = 120.0f;             // the leftmost x a wave starts at
constexpr float spawn_y = -100.0f;              // bubbles start above the top edge

// --- A bubble
constexpr float landing_line = 360.0f;   // a bubble not popped lands in the update it starts below this y
constexpr float wobble_limit = 40.0f;    // the sideways wobble turns back once past this offset
constexpr float wobble_speed = 0.5f;     // pixels the wobble moves each frame the field is not frozen
constexpr std::int32_t ring_turn = 5;    // degrees the ring turns every frame, frozen or not
constexpr float ring_scale_over = 0.2f;  // the ring and the shine are drawn this much larger than the item
constexpr int pop_sparks = 10;           // sparks a pop leaves
constexpr int landing_sparks = 20;       // sparks a landing leaves

// --- Points (each kind's own, for chains and landings, in its item row)
constexpr std::int32_t pop_points = 2;           // a pop pays this times the round
constexpr std::int32_t safe_landing_points = 2;  // a character landing safely pays this times the round

// --- Rounds
constexpr std::int32_t first_round = 1;
constexpr std::int32_t first_goal = 10;      // pops that complete the first round
constexpr std::int32_t goal_per_round = 10;  // completing round r sets the next goal to r times this
constexpr std::int32_t round_bonus = 100;    // completing round r pays r times this

// --- The end of a game
constexpr std::int32_t marooned_limit = 3;     // the character marooned as this many-th ends the game
constexpr std::int32_t game_over_delay = 200;  // frames the game-over screen shows before it takes a click

// --- The cursor
constexpr int pointer_left = 100;  // the pointer's bounds in play (the top is the row's)
constexpr int pointer_right = 540;
constexpr int pointer_bottom = 400;
constexpr float cursor_angle_top = 359.0f;  // turned below 0 the cursor shows this angle, above it 0
constexpr float thrust_start = -20.0f;      // a thrust begins this far out along the sword's diagonal...
constexpr float thrust_return = 2.0f;       // ...and comes back this much a frame
constexpr std::int32_t flash_full = 255;    // the cursor's red pulse swings between 0 and this...
constexpr std::int32_t flash_change = 5;    // ...this much a frame, starting downwards at every new game

// --- The banner
constexpr float banner_y = 250.0f;          // the top of its text
constexpr float banner_start_scale = 2.0f;  // a new message swells in from this scale...
constexpr float banner_start_alpha = 0.1f;  // ...and this alpha,
constexpr float banner_scale_step = 0.04f;  // shrinking this much a frame to 1 (and growing as it fades),
constexpr float banner_alpha_step = 0.04f;  // fading in this much a frame (and out as it goes),
constexpr std::int32_t banner_hold = 80;    // holding still this many frames in between
