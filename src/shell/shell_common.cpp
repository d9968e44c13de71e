// What the shell's screens share: entering a menu, returning to the title, a click, the wait while the
// window is inactive.
#include "shell/shell.h"

namespace {
constexpr int menu_pointer_x = screen_centre_x;
constexpr int menu_pointer_y = menu_first_row_y + 15;  // well inside the first row, so it shows picked
}  // namespace

void enter_menu(screen menu) {
    game_state = menu;
    move_mouse(menu_pointer_x, menu_pointer_y);
}

void return_to_title(title_music music) {
    enter_menu(screen::title);
    if (music == title_music::switch_to_intro) stop_channel(music_channel);
    if (music != title_music::keep) play_music(track_intro);
}

bool clicked(bool right_button_too) {
    if (mouse_hit(mouse_left) != 0) return true;
    if (right_button_too && mouse_hit(mouse_right) != 0) return true;
    return joy_hit(joy_button_fire, 0) != 0;
}

void wait_while_inactive() {
    if (!window_inactive()) return;
    pause_channel(music_channel);
    while (window_inactive()) {
    }
    resume_channel(music_channel);
}
