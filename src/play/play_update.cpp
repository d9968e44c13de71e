// A game's rules above the single bubble: starting a game, the spawn rhythm and the freeze, the powder-keg
// blast, the best score, rounds and the floor of the score; and the play part's globals.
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
std::array<std::int32_t, 3> lost_kinds = {};
std::array<std::string, 5> bonus_labels;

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
    bonus_labels = {};
}

namespace {

// Blows up every keg and every bubble of the chain's kind; the popped keg counts as the first.
void keg_blast_resolve(player_tag &p) {
    keg_blast = 0;
    std::int32_t n = 1;
    const float s = item_scale();
    walk_list(bubble_list, [&](bubble_tag &b) {
        if (b.frame != item_keg && b.frame != chain_kind) return;
        n += 1;
        spawn_explosion(b.x, b.y, s);
        remove_from_list(bubble_list, &b);
    });
    target_set = 0;
    p.score += n * 100;
    message.new_msg("Powder Keg Bonus: " + std::to_string(n * 100) + " pts", cue::silent);
}

}  // namespace

int player_tag::reset() {
    player_tag &p = players[mini_game];
    spawn_interval = 160;
    target_set = 0;
    message.enable = 0;
    spawn_timer = spawn_interval;  // the first play frame spawns a wave
    chain_kind = no_chain;
    chain_count = 0;
    p.goal = 10;
    p.score = 0;
    p.round = 1;
    p.marooned = 0;
    p.best_announced = 0;
    p.flash_level = 255;
    p.flash_step = -5;
    bubble_list.clear();
    fx_list.clear();
    return 0;
}

int play_update() {
    player_tag &p = players[mini_game];

    // A freeze holds the spawn timer instead of advancing it, so the next wave comes that much later.
    if (freeze_timer == 0)
        spawn_timer += 1;
    else
        freeze_timer -= 1;
    if (mini_game == mini::dizzyburst) spawn_interval = 40;
    if (mini_game == mini::bladeburst) spawn_interval = 100;
    if (spawn_timer >= spawn_interval) {
        spawn_timer = 0;
        bubble_tag::Create();
    }

    walk_list(bubble_list, [](bubble_tag &b) { b.update(); });
    if (keg_blast != 0) keg_blast_resolve(p);
    p.update();
    walk_list(fx_list, [](specialfx_tag &fx) { fx.update(); });

    if (raise_best_score(p) && p.best_announced == 0) {
        p.best_announced = 1;
        message.new_msg("New Best Score!", cue::bonus);
    }

    if (p.goal <= 0) {
        const std::int32_t r = p.round;
        p.score += r * 100;
        p.goal = r * 10;
        p.round = r + 1;
        if (mini_game == mini::saltburst && spawn_interval > 60) spawn_interval -= 10;
        message.new_msg("Excellent! - Round: " + std::to_string(r + 1), cue::round);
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
