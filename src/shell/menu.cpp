// The title menu and the pause menu: the flag panel, the title, six option rows, the sword pointer
// and the footer; a click acts on the row under the pointer.
//
// The rows, menu_row_height apart from menu_first_row_y (shell.h), and what a click on each does:
//   0 "Start New Game" (title): a fresh game of the chosen mini game; "Resume This Game" (pause): back to it.
//   1 "Quit This Game": back to the title menu; a paused game keeps its best score, which is written.
//     Red in the title menu, where there is no game to quit (the click still goes back to the title).
//   2 "Mini Game: ...": the next mini game (title only). Red in the pause menu, where a click does nothing.
//   3 "Music Volume: ...", 4 "SoundFX Volume: ...": the next of eleven steps, Off after 100%.
//   5 "Quit Saltburst!": ends the program after this frame.
#include "shell/shell.h"

namespace {

constexpr int row_play = 0;
constexpr int row_quit_game = 1;
constexpr int row_mini_game = 2;
constexpr int row_music_volume = 3;
constexpr int row_sfx_volume = 4;
constexpr int row_quit_program = 5;
constexpr int panel_y = 250;  // the flag panel's centre
constexpr int footer_height = 30;

const std::string version_line = "Saltburst v" SALTBURST_VERSION "  -  a Brinelark Games production";

// A centred text with its shadow 4 pixels right and 4 down.
void row_text(const std::string &text, int y, int r, int g, int b) {
    const int x = screen_centre_x - text_width(text) / 2;
    draw_shadowed_text(text, static_cast<float>(x), static_cast<float>(y), {4.0f, 4.0f, 5}, r, g, b);
}

std::string row_label(int row) {
    switch (row) {
        case row_play:
            return game_state == screen::pause ? "Resume This Game" : menu_labels[row_play];
        case row_mini_game:
            return menu_labels[row_mini_game] + rules().name;
        case row_music_volume:
            return menu_labels[row_music_volume] + volume_labels[music_step];
        case row_sfx_volume:
            return menu_labels[row_sfx_volume] + volume_labels[sfx_step];
        default:
            return menu_labels[row];
    }
}

// The row that does nothing useful in this menu is red. Kept: a click on it is still the menu's click,
// consumed and followed by the flushes, and the title menu's red row still acts
// (pause_menu.red_mini_game_row_does_nothing_and_quit_row_leaves_the_game,
// menu.quit_this_game_in_the_title_menu_restarts_the_intro).
bool red_row(int row) {
    return (game_state == screen::title && row == row_quit_game) ||
           (game_state == screen::pause && row == row_mini_game);
}

// One click on a volume row: the next of eleven settings, Off after 100%. Kept: the volume is the running
// float sum of the 0.1 steps, not the step divided by ten, so a whole cycle ends at 1.0000001
// (menu.volume_steps_cycle_through_eleven_settings_summed_in_floats).
void next_volume_step(std::int32_t &step, float &volume) {
    step += 1;
    volume += 0.1f;
    if (step > volume_top_step) {
        step = 0;
        volume = 0;
    }
}

void leave_game() {
    // A game left from the pause menu keeps the points of its last frame as the best, and the best is
    // written now that the game is over.
    if (game_state == screen::pause) {
        raise_best_score(players[mini_game]);
        hiscore_file(1);
    }
    play_sfx(snd_select);
    return_to_title(title_music::switch_to_intro);
}

void click_row(int row) {
    switch (row) {
        case row_play:
            play_sfx(snd_select);
            if (game_state == screen::title) player_tag::reset();
            game_state = screen::play;
            stop_channel(music_channel);
            play_music(track_play);
            break;
        case row_quit_game:
            leave_game();
            break;
        case row_mini_game:
            if (game_state == screen::pause) break;
            mini_game = next_mini_game(mini_game);
            play_sfx(snd_select);
            break;
        case row_music_volume:
            next_volume_step(music_step, music_volume);
            set_channel_volume(music_channel, music_volume);
            break;
        case row_sfx_volume:
            next_volume_step(sfx_step, sfx_volume);
            play_sfx(snd_select);
            break;
        case row_quit_program:
            quit_requested = 1;
            break;
        default:
            break;
    }
}

}  // namespace

int menu_screen() {
    set_blend(blend_alpha);
    set_alpha(0.6f);
    set_scale(1.1f, 1.2f);
    draw_image(menu_image, screen_centre_x, panel_y, 0);
    set_scale(1, 1);

    set_color(10, 10, 10);
    set_alpha(0.5f);
    draw_image(title_image, screen_centre_x + 4, 124, 0);
    set_color(255, 255, 255);
    set_alpha(1.0f);
    set_blend(blend_mask);
    draw_image(title_image, screen_centre_x, 120, 0);

    set_blend(blend_alpha);
    row_text("Game Menu & Options", 190, 250, 250, 250);
    // Kept: the division truncates toward zero, so row 0 also answers the 24 pixel rows above it
    // (menu.picked_row_follows_pointer_y).
    const int picked = (mouse_y() - menu_first_row_y) / menu_row_height;
    for (int row = row_play; row <= row_quit_program; ++row) {
        const int y = menu_first_row_y + menu_row_height * row;
        int g = 250;
        int b = row == picked ? 150 : 0;
        if (red_row(row)) {
            g = 0;
            b = 0;
        }
        row_text(row_label(row), y, 250, g, b);
    }

    set_color(10, 10, 10);
    set_blend(blend_alpha);
    set_alpha(0.5f);
    draw_image(sword_image, static_cast<float>(mouse_x() + 2), static_cast<float>(mouse_y() + 6), 0);
    set_alpha(1.0f);
    set_blend(blend_mask);
    set_color(255, 255, 255);
    draw_image(sword_image, static_cast<float>(mouse_x()), static_cast<float>(mouse_y()), 0);

    draw_footer();

    if (!clicked(false)) return 0;
    click_row(picked);
    flush_mouse();
    flush_keys();
    return 0;
}

int pause_screen() {
    set_color(255, 255, 255);
    set_blend(blend_solid);
    draw_image(pause_image, 0, 0, 0);
    menu_screen();
    if (joy_hit(joy_button_pause, 0)) game_state = screen::play;
    return 0;
}

int draw_footer() {
    set_color(10, 10, 10);
    set_blend(blend_alpha);
    set_alpha(0.6f);
    draw_rect(0, platform::screen_height - footer_height, platform::screen_width, footer_height);
    set_alpha(1.0f);
    const int w = text_width(version_line);
    draw_shadowed_text(version_line, static_cast<float>(screen_centre_x - w / 2), 448, {4.0f, 4.0f, 10}, 240,
                       240, 240);
    set_color(255, 255, 255);
    return 0;
}
