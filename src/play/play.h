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
#include "state/state.h"

struct player_tag {
    float x = 0;
    float y = 0;
    float rotation = 0;
    float jab = 0;           // the sword's thrust: -20 at its start, back to 0 at rest
    std::int32_t frame = 0;  // the item the cursor shows: the target bubble's
    std::int32_t score = 0;
    std::int32_t best_sc = 0;
    std::int32_t new_bs = 0;  // "New Best Score!" shown in this game
    std::int32_t tries = 0;
    std::int32_t round = 0;
    std::int32_t goal = 0;       // pops left in this round
    std::int32_t flash_ctr = 0;  // the cursor's red level, pulsing between 0 and 255
    std::int32_t flash_stp = 0;
    std::int32_t marooned = 0;  // characters landed in this game; the third ends it
    std::int32_t jhit = 0;      // the current thrust has popped a bubble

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
        v("best_sc", &player_tag::best_sc, field_use::printed);
        v("new_bs", &player_tag::new_bs, field_use::printed);
        v("tries", &player_tag::tries, field_use::printed);
        v("round", &player_tag::round, field_use::printed);
        v("goal", &player_tag::goal, field_use::printed);
        v("flash_ctr", &player_tag::flash_ctr, field_use::printed);
        v("flash_stp", &player_tag::flash_stp, field_use::printed);
        v("marooned", &player_tag::marooned, field_use::printed);
        v("jhit", &player_tag::jhit, field_use::printed);
    }
};
static_assert(listed_field_bytes<player_tag>() == sizeof(player_tag));

struct bubble_tag {
    float x = 0;
    float y = 0;
    float xoffs = 0;  // the sideways wobble about x
    float xstp = 0;
    float ystp = 0;
    float rotation = 0;
    std::int32_t bubrot = 0;  // the ring's own turn, 5 degrees a frame
    float alpha = 0;
    float scale = 0;
    std::int32_t frame = 0;  // the item kind
    std::int32_t roton = 0;  // spinning (in "Bladeburst!" only spinning bubbles can be popped)

    static int Create();
    int update();

    template <class Visit>
    static constexpr void list_fields(Visit &&v) {
        v("x", &bubble_tag::x, field_use::printed);
        v("y", &bubble_tag::y, field_use::printed);
        v("xoffs", &bubble_tag::xoffs, field_use::printed);
        v("xstp", &bubble_tag::xstp, field_use::printed);
        v("ystp", &bubble_tag::ystp, field_use::unused);
        v("rotation", &bubble_tag::rotation, field_use::printed);
        v("bubrot", &bubble_tag::bubrot, field_use::printed);
        v("alpha", &bubble_tag::alpha, field_use::unused);
        v("scale", &bubble_tag::scale, field_use::unused);
        v("frame", &bubble_tag::frame, field_use::printed);
        v("roton", &bubble_tag::roton, field_use::printed);
    }
};
static_assert(listed_field_bytes<bubble_tag>() == sizeof(bubble_tag));

extern std::array<player_tag, mini_game_count> players;
extern std::list<bubble_tag> bubble_list;
extern std::int32_t spawn_interval;
extern std::int32_t spawn_timer;
extern std::int32_t freeze_timer;
extern std::int32_t keg_blast;   // a keg was popped this frame; its blast is resolved after the bubbles
extern std::int32_t target_set;  // the cursor shows the current target; 0 lets the next bubble set it
extern std::int32_t chain_kind;  // the item kind of the catch chain, or no_chain
extern std::int32_t chain_count;
extern std::array<std::int32_t, 3> lost_kinds;  // the item kinds of the marooned characters
extern std::array<std::string, 5> bonus_labels;

// The size an item is drawn at in the current mini game; the ring and the shine are drawn 0.2 larger.
inline float item_scale() { return mini_game == mini_bladeburst ? 0.4f : 0.6f; }

int play_update();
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
