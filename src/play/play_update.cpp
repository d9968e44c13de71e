// A game's rules above the single bubble: starting a game, the spawn rhythm and the freeze, the order of a
// play frame, the best score, rounds and the floor of the score; and the play part's globals. The numbers
// are in state/rules.h.
#include <string>

#include "play/play.h"

per_mini_game<player_tag> players;
std::list<bubble_tag> bubble_list;
std::int32_t spawn_interval = 0;
std::int32_t spawn_timer = 0;
std::int32_t freeze_timer = 0;
std::int32_t keg_blast = 0;
std::int32_t target_set = 0;
std::int32_t chain_kind = no_chain;
std::int32_t chain_count = 0;
std::array<std::int32_t, marooned_limit> lost_kinds = {};

void reset_play_globals() {
    players = {};
    bubble_list.clear();
    spawn_interval = 0;
    spawn_timer = 0;
    freeze_timer = 0;
    keg_blast = 0;
    target_set = 0;
    chain_kind = no_chain;
    chain_count = 0;
    lost_kinds = {};
}

// Kept: the freeze is left alone, so one still running when a game ends goes on into the next
// (play_rounds.a_freeze_left_from_the_last_game_runs_on_and_the_first_wave_still_comes).
int player_tag::reset() {
    player_tag &p = players[mini_game];
    // Kept: every mini game starts at first_spawn_interval, and one with a fixed interval takes its own
    // from its first play frame on; the printed state shows the first for a frame.
    spawn_interval = first_spawn_interval;
    target_set = 0;
    message.enable = 0;
    spawn_timer = spawn_interval;  // the first play frame spawns a wave
    chain_kind = no_chain;
    chain_count = 0;
    p.goal = first_goal;
    p.score = 0;
    p.round = first_round;
    p.marooned = 0;
    p.best_announced = 0;
    p.flash_level = flash_full;
    p.flash_step = -flash_change;
    bubble_list.clear();
    fx_list.clear();
    return 0;
}

int play_update() {
    const mini_game_rules &r = rules();
    player_tag &p = players[mini_game];

    // A freeze holds the spawn timer instead of advancing it, so the next wave comes that much later.
    if (freeze_timer == 0)
        spawn_timer += 1;
    else
        freeze_timer -= 1;
    if (r.fixed_interval != 0) spawn_interval = r.fixed_interval;
    if (spawn_timer >= spawn_interval) {
        spawn_timer = 0;
        bubble_tag::Create();
    }

    walk_list(bubble_list, [](bubble_tag &b) { b.update(); });
    if (keg_blast != 0) blast_kegs();
    p.update();
    walk_list(fx_list, [](specialfx_tag &fx) { fx.update(); });

    if (raise_best_score(p) && p.best_announced == 0) {
        p.best_announced = 1;
        message.new_msg("New Best Score!", cue::bonus);
    }

    if (p.goal <= 0) {
        const std::int32_t completed = p.round;
        p.score += completed * round_bonus;
        p.goal = completed * goal_per_round;
        p.round = completed + 1;
        if (r.fixed_interval == 0 && spawn_interval > shortest_interval) spawn_interval -= interval_shrink;
        message.new_msg("Excellent! - Round: " + std::to_string(completed + 1), cue::round);
    }

    if (p.score < 0) p.score = 0;

    // No play frame follows the one that ended the game, so this frame's round bonus must reach the best
    // here, and the game's best is written now rather than only at the program's end.
    if (game_state == screen::game_over) {
        raise_best_score(p);
        hiscore_file(1);
    }
    return 0;
}
