// The heads-up display: score, best and round along the top on every screen; in play and on the
// game-over screen also the goal, the catch chain's icons and the marooned characters.
#include "play/play.h"

namespace {
constexpr int right_edge = 632;  // where the round and the goal end
}  // namespace

int draw_hud() {
    const player_tag &p = players[mini_game];
    set_blend(blend_alpha);

    constexpr text_shadow top_shadow = {4.0f, 4.0f, 80};
    const std::string score = "Score: " + std::to_string(p.score);
    draw_shadowed_text(score, 0, 0, top_shadow, 250, 250, 150);
    // Kept: the best is centred on 318, not on the screen's centre
    // (play_hud.top_line_keeps_its_alignment_for_any_length_of_number).
    const std::string best = "Best: " + std::to_string(p.best_score);
    draw_shadowed_text(best, static_cast<float>(318 - text_width(best) / 2), 0, top_shadow, 250, 250, 0);
    const std::string round = "Round: " + std::to_string(p.round);
    draw_shadowed_text(round, static_cast<float>(right_edge - text_width(round)), 0, top_shadow, 250, 250,
                       150);

    const bool in_menu = game_state == screen::title || game_state == screen::pause;
    if (!in_menu) {
        const std::string goal = "Goal x" + std::to_string(p.goal);
        draw_shadowed_text(goal, static_cast<float>(right_edge - text_width(goal)), 450, {4.0f, 4.0f, 20},
                           255, 255, 255);
        if (chain_kind != no_chain) {
            set_scale(0.4f, 0.4f);
            int x = 20;
            for (int i = 0; i < chain_count; ++i) {
                set_color(20, 20, 20);
                draw_image(sprites, static_cast<float>(x + 4), 448, chain_kind);
                set_color(255, 255, 255);
                draw_image(sprites, static_cast<float>(x), 444, chain_kind);
                x += 40;
            }
            set_scale(1, 1);
        }
    }
    if (!in_menu && p.marooned != 0) {
        // Kept: the row starts 64 pixels further left for each character but steps 100 to the right
        // (play_hud.marooned_row_starts_further_left_for_each_character).
        int x = 340 - (p.marooned - 1) * 64;
        set_rotation(0);
        set_scale(0.6f, 0.6f);
        for (int i = 0; i < p.marooned && i < marooned_limit; ++i) {
            draw_image(sprites, static_cast<float>(x), 365, lost_kinds[static_cast<std::size_t>(i)]);
            x += 100;
        }
        set_rotation(0);
        set_scale(1, 1);
    }
    set_color(255, 255, 255);
    return 0;
}
