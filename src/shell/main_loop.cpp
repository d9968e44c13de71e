// The main routine: start-up in its order, one frame loop for every screen, and the orderly shutdown;
// the reset of every global of the game; and the two small per-frame routines that run on every screen,
// the background and the joystick nudge of the pointer.
#include "assets/embedded.h"
#include "shell/shell.h"

std::int32_t quit_requested = 0;
std::int32_t exit_cause = exit_none;
std::int32_t close_waiting = 0;
std::array<std::string, mini_game_count> mini_game_names;
std::array<std::string, 11> volume_labels;
std::array<std::string, 6> menu_labels;

namespace {

// The pause trigger: Space (only queried in play), else joystick button 2 (queried in every state,
// so a press outside play is consumed and does nothing).
void pause_trigger() {
    int pressed = 0;
    if (game_state == screen_play) pressed = key_hit(key_space);
    if (pressed == 0) pressed = joy_hit(joy_button_pause, 0);
    if (game_state != screen_play || pressed == 0) return;
    grab_image(pause_image, 0, 0, 0);  // the field as drawn so far: no heads-up display, no banner
    enter_menu(screen_pause);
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
    mini_game_names = {};
    volume_labels = {};
    menu_labels = {};
}

void startup_before_splash() {
    reset_game_globals();
    register_embedded_files();
    set_window_title("Saltburst");
    open_display(640, 480, 32, 60, display_fullscreen);
    set_auto_image_flags(image_masked | image_filtered | image_dynamic);

    players = {};
    for (player_tag &p : players) p.round = 1;
    bubble_list.clear();
    fx_list.clear();
    message = message_tag{};
    lost_kinds = {0, 0, 0};
    mini_game_names = {"Saltburst!", "Dizzyburst!", "Bladeburst!"};
    volume_labels = {"Off", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"};
    menu_labels = {"Start New Game", "Quit This Game",   "Mini Game: ",
                   "Music Volume: ", "SoundFX Volume: ", "Quit Saltburst!"};
    bonus_labels = {
        "x Captain Bonus: ", "x Crew Bonus: ", "x Booty Bonus: ", "x Rum Bonus: ", "x Parrot Bonus: "};

    sword_image = create_image(58, 49, 1);
    blast_image = create_image(124, 124, 1);
    pause_image = create_image(640, 480, 1);
    set_auto_mid_handle(true);
    sprites = create_image(124, 124, strip_frames);
    title_image = create_image(424, 90, 1);
    set_auto_mid_handle(false);

    music_channel = alloc_channel();
    music_volume = 1.0f;
    sfx_volume = 1.0f;
    music_step = 10;
    sfx_step = 10;
    joy_count();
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
        case screen_play:
            play_update();
            break;
        case screen_pause:
            pause_screen();
            break;
        case screen_title:
            menu_screen();
            break;
        case screen_game_over:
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
        pointer_x -= 6;
        move_mouse(pointer_x, pointer_y);
    }
    if (joy_x(0) == 1.0f) {
        pointer_x += 6;
        move_mouse(pointer_x, pointer_y);
    }
    if (joy_y(0) == -1.0f) {
        pointer_y -= 6;
        move_mouse(pointer_x, pointer_y);
    }
    if (joy_y(0) == 1.0f) {
        pointer_y += 6;
        move_mouse(pointer_x, pointer_y);
    }
    return 0;
}
