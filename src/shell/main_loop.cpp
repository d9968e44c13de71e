// The main routine: start-up in its order, one frame loop for every screen, and the orderly shutdown;
// the reset of every global of the game; and the two small per-frame routines that run on every screen,
// the background and the joystick nudge of the pointer.
#include "assets/embedded.h"
#include "shell/shell.h"

std::int32_t quit_requested = 0;
std::int32_t exit_cause = exit_none;
std::int32_t close_waiting = 0;
std::array<std::string, volume_top_step + 1> volume_labels;
std::array<std::string, menu_rows> menu_labels;

namespace {

constexpr int joystick_nudge = 6;  // pixels a frame the pointer moves along a fully deflected axis

// The pause trigger: Space (only queried in play), else joystick button 2. Kept: the button is queried
// in every state, so a press outside play is consumed and does nothing
// (frame_loop.pause_trigger_by_screen_space_and_joystick_button_two).
void pause_trigger() {
    int pressed = 0;
    if (game_state == screen::play) pressed = key_hit(key_space);
    if (pressed == 0) pressed = joy_hit(joy_button_pause, 0);
    if (game_state != screen::play || pressed == 0) return;
    grab_image(pause_image, 0, 0, 0);  // the field as drawn so far: no heads-up display, no banner
    enter_menu(screen::pause);
    flush_mouse();
    flush_keys();
    stop_channel(music_channel);
    play_music(track_intro);
}

}  // namespace

void reset_game_globals() {
    reset_state_globals();
    reset_assets_globals();
    reset_feedback_globals();
    reset_play_globals();
    quit_requested = 0;
    exit_cause = exit_none;
    close_waiting = 0;
    volume_labels = {};
    menu_labels = {};
}

void startup_before_splash() {
    reset_game_globals();
    register_embedded_files();
    set_window_title("Saltburst");
    open_display(platform::screen_width, platform::screen_height, 32, 60, display_fullscreen);
    set_auto_image_flags(image_masked | image_filtered | image_dynamic);

    // The globals start as reset_game_globals left them (the lists empty, the banner hidden, the
    // volumes full), but for these.
    for (player_tag &p : players) p.round = first_round;
    volume_labels = {"Off", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"};
    menu_labels = {"Start New Game", "Quit This Game",   "Mini Game: ",
                   "Music Volume: ", "SoundFX Volume: ", "Quit Saltburst!"};
    create_images();

    music_channel = alloc_channel();
    joy_count();  // enumerates the joysticks once; the count is not kept, the game reads port 0 only
    hide_mouse();
    seed_rnd(millisecs());
    load_assets();
    hiscore_file(0);
}

void startup_after_splash() {
    player_tag::reset();
    return_to_title(title_music::keep);
}

void startup() {
    startup_before_splash();
    logo_splash();
    startup_after_splash();
}

bool run_frame() {
    clear_screen();
    draw_background();
    nudge_pointer();
    switch (game_state) {
        case screen::play:
            play_update();
            break;
        case screen::pause:
            pause_screen();
            break;
        case screen::title:
            menu_screen();
            break;
        case screen::game_over:
            game_over_screen();
            break;
        default:
            break;
    }
    pause_trigger();
    draw_hud();
    message.update();
    present_frame();
    wait_while_inactive();
    if (key_hit(key_escape)) {
        exit_cause = exit_escape;
        return false;
    }
    if (quit_requested != 0) {
        exit_cause = exit_quit_row;
        return false;
    }
    if (close_waiting != 0 || close_requested()) {
        exit_cause = exit_close;
        return false;
    }
    return true;
}

void shutdown() {
    if (channel_playing(music_channel)) {
        stop_channel(music_channel);
        delay(500);
    }
    // Points a game earned in its very last frame never reached its best through play; keep them too.
    keep_best_scores();
}

int game_main() {
    startup();
    while (run_frame()) {
    }
    shutdown();
    end_program();
    return 0;
}

int draw_background() {
    set_blend(blend_solid);
    draw_image(background_image, 0, 0, 0);
    return 0;
}

int nudge_pointer() {
    int pointer_x = mouse_x();
    int pointer_y = mouse_y();
    if (joy_x(0) == -1.0f) {
        pointer_x -= joystick_nudge;
        move_mouse(pointer_x, pointer_y);
    }
    if (joy_x(0) == 1.0f) {
        pointer_x += joystick_nudge;
        move_mouse(pointer_x, pointer_y);
    }
    if (joy_y(0) == -1.0f) {
        pointer_y -= joystick_nudge;
        move_mouse(pointer_x, pointer_y);
    }
    if (joy_y(0) == 1.0f) {
        pointer_y += joystick_nudge;
        move_mouse(pointer_x, pointer_y);
    }
    return 0;
}
