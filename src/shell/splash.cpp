// The maker's logo at start-up: held at full strength, then faded out, while the intro music begins;
// Escape, Space, the left button or joystick button 0 skips it.
#include "shell/shell.h"

namespace {

constexpr std::int32_t hold_frames = 330;  // the fade begins once the count passes this: 331 full frames
constexpr float fade_step = 0.01f;         // taken from the alpha each frame after the hold
std::int32_t count = 0;                    // frames shown at full strength
float alpha = 1.0f;
image logo;

}  // namespace

void splash_begin() {
    count = 0;
    alpha = 1.0f;
    logo = load_image("graphx\\zqlogo.png", image_masked);
    mid_handle_image(logo);
    play_music(track_intro);
}

bool splash_frame() {
    clear_screen();
    set_blend(blend_alpha);
    set_alpha(alpha);
    set_color(255, 255, 255);
    draw_image(logo, screen_centre_x, 220, 0);
    set_alpha(1.0f);
    if (alpha == 1.0f) count += 1;
    if (count > hold_frames) alpha -= fade_step;
    if (alpha < 0) alpha = 0;
    present_frame();
    wait_while_inactive();
    if (key_hit(key_escape) || key_hit(key_space) || clicked(false)) return false;
    // A request to close the window ends the splash too; the frame loop then ends the program with it.
    if (close_requested()) {
        close_waiting = 1;
        return false;
    }
    return alpha > 0;
}

// Kept: joystick presses are not flushed, so one made during the splash reaches the title menu
// (splash.escape_skips_without_ending_the_program_and_keys_are_flushed).
void splash_end() {
    free_image(logo);  // never drawn again
    logo = {};
    load_backdrops();
    delay(500);
    flush_keys();
    flush_mouse();
}

int logo_splash() {
    splash_begin();
    while (splash_frame()) {
    }
    splash_end();
    return 0;
}
