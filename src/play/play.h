// The rules of a game: the player's record, the bubbles, the play update and rounds, the chain bonus,
// the best scores, and the heads-up display that shows them.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <string>

#include "assets/assets.h"
#include "feedback/feedback.h"
#include "state/fields.h"
#include "state/helpers.h"
#include "state/rules.h"
#include "state/state.h"

struct player_tag {
    float x = 0;
    float y = 0;
    float rotation = 0;
    float jab = 0;           // the sword's thrust: negative while it lasts, 0 at rest
    std::int32_t frame = 0;  // the item the cursor shows: the target bubble's
    std::int32_t score = 0;
    std::int32_t best_score = 0;
    std::int32_t best_announced = 0;  // "New Best Score!" shown in this game
    std::int32_t tries = 0;           // no rule uses it: kept for the printed state
    std::int32_t round = 0;
    std::int32_t goal = 0;         // pops left in this round
    std::int32_t flash_level = 0;  // the cursor's red level, pulsing between 0 and flash_full
    std::int32_t flash_step = 0;
    std::int32_t marooned = 0;    // characters marooned in this game; the last one ends it
    std::int32_t jab_popped = 0;  // the current thrust has popped a bubble

    static int reset();
    int update();

    template <class Visit>
    static constexpr void list_fields(Visit &&v) {
        v("x", &player_tag::x, field_use::printed);
        v("y", &player_tag::y, field_use::printed);
        v("rotation", &player_tag::rotation, field_use::printed);
        v("jab", &player_tag::jab, field_use::printed);
        v("frame", &player_tag::frame, field_use::printed);
        v("score", &player_tag::score, field_use::printed);
        v("best_sc", &player_tag::best_score, field_use::printed);
        v("new_bs", &player_tag::best_announced, field_use::printed);
        v("tries", &player_tag::tries, field_use::kept_for_print);
        v("round", &player_tag::round, field_use::printed);
        v("goal", &player_tag::goal, field_use::printed);
        v("flash_ctr", &player_tag::flash_level, field_use::printed);
        v("flash_stp", &player_tag::flash_step, field_use::printed);
        v("marooned", &player_tag::marooned, field_use::printed);
        v("jhit", &player_tag::jab_popped, field_use::printed);
    }
};
static_assert(listed_field_bytes<player_tag>() == sizeof(player_tag));

struct bubble_tag {
    float x = 0;
    float y = 0;
    float wobble = 0;  // the sideways wobble about x
    float wobble_step = 0;
    float rotation = 0;
    std::int32_t ring_rotation = 0;  // the ring's own turn, ring_turn degrees a frame
    std::int32_t frame = 0;          // the item kind
    std::int32_t spinning = 0;  // drawn at random; where the row says so, the item spins and only then pops

    static int Create();
    int update();

    template <class Visit>
    static constexpr void list_fields(Visit &&v) {
        v("x", &bubble_tag::x, field_use::printed);
        v("y", &bubble_tag::y, field_use::printed);
        v("xoffs", &bubble_tag::wobble, field_use::printed);
        v("xstp", &bubble_tag::wobble_step, field_use::printed);
        v("rotation", &bubble_tag::rotation, field_use::printed);
        v("bubrot", &bubble_tag::ring_rotation, field_use::printed);
        v("frame", &bubble_tag::frame, field_use::printed);
        v("roton", &bubble_tag::spinning, field_use::printed);
    }
};
static_assert(listed_field_bytes<bubble_tag>() == sizeof(bubble_tag));

extern per_mini_game<player_tag> players;
extern std::list<bubble_tag> bubble_list;
extern std::int32_t spawn_interval;
extern std::int32_t spawn_timer;
extern std::int32_t freeze_timer;
extern std::int32_t keg_blast;   // a keg was popped this frame; its blast is resolved after the bubbles
extern std::int32_t target_set;  // the cursor shows the current target; 0 lets the next bubble set it
extern std::int32_t chain_kind;  // the item kind of the catch chain, or no_chain
extern std::int32_t chain_count;
extern std::array<std::int32_t, marooned_limit> lost_kinds;  // the item kinds of the marooned characters

int play_update();
int blast_kegs();  // the keg popped in this frame's bubble updates blows up its targets
int award_chain_bonus();
int chain_pop(std::int32_t kind);  // a pop's part in the catch chain: extends, or breaks and pays
int draw_hud();

// The best scores: raised at the moments best_score.cpp names, kept in the best-score file.
bool raise_best_score(player_tag &p);  // true when the score passed the best
int hiscore_file(int save);            // 0 reads every best from the file, 1 writes them
// Raises every mini game's best to its score and writes the file: what the orderly end of the program
// keeps, and what a browser's page keeps when it is hidden or closed and may never run another frame.
void keep_best_scores();

// Puts the players, the lists and the play timers back at the values a new process starts with.
void reset_play_globals();
