// The game-over screen: a purple wash, the two titles, and after a delay the prompt to click.
#include "shell/shell.h"

namespace {

// A centred line with its shadow; the shadow's y is given, since two of them sit above the text.
void centred_text(const std::string &text, int shadow_y, int y) {
    const int w = text_width(text);
    const int x = screen_centre_x - w / 2;
    draw_shadowed_text(text, static_cast<float>(x), static_cast<float>(y),
                       {4.0f, static_cast<float>(shadow_y - y), 20}, 250, 250, 20);
}

}  // namespace

int game_over_screen() {
    set_alpha(0.5f);
    set_blend(blend_alpha);
    set_color(80, 20, 150);
    // Kept: a wash larger than the screen; the draw log shows it, the picture is the same.
    draw_rect(0, 0, 1024, 768);
    set_alpha(1.0f);
    centred_text("You Are Marooned!", 102, 100);
    // Kept: this shadow, and the prompt's, sit 4 pixels above their text, not below
    // (game_over.titles_and_their_shadows_sit_where_drawn).
    centred_text("- GAME OVER -", 188, 192);
    // Kept: the delay discards clicks but not joystick presses, so a press of button 0 made during it
    // leaves on the prompt's first frame
    // (game_over.clicks_during_the_delay_are_discarded_but_joystick_presses_wait).
    if (over_delay > 0) {
        over_delay -= 1;
        flush_mouse();
        flush_keys();
        return 0;
    }
    centred_text("Click Mouse or Joy Button", 288, 292);
    if (clicked(true)) {
        flush_mouse();
        flush_keys();
        play_sfx(snd_select);
        return_to_title(title_music::start_intro);
    }
    return 0;
}
