// The player's cursor and sword: reading and confining the pointer, each mini game's controls, the tint
// pulse. The numbers are in state/rules.h.
#include "play/play.h"

namespace {

// Keeps the pointer inside the play area; each correction also moves the system pointer onto the bound,
// taking the other coordinate from the pointer as it is at that moment.
void confine(player_tag &p) {
    const int top = rules().pointer_top;
    if (p.x < static_cast<float>(pointer_left)) {
        p.x = static_cast<float>(pointer_left);
        move_mouse(pointer_left, mouse_y());
    }
    if (p.x > static_cast<float>(pointer_right)) {
        p.x = static_cast<float>(pointer_right);
        move_mouse(pointer_right, mouse_y());
    }
    if (p.y > static_cast<float>(pointer_bottom)) {
        p.y = static_cast<float>(pointer_bottom);
        move_mouse(mouse_x(), pointer_bottom);
    }
    if (p.y < static_cast<float>(top)) {
        p.y = static_cast<float>(top);
        move_mouse(mouse_x(), top);
    }
}

// The turn buttons turn the cursor's item. Kept: the overshoot past a full turn is dropped rather than
// carried (play_player.saltburst_buttons_turn_the_cursor_and_the_overshoot_is_dropped).
void turn(player_tag &p, float step) {
    if (mouse_down(mouse_left) || joy_down(joy_button_fire, 0) || joy_down(joy_button_left_shoulder, 0) ||
        key_down(key_left_ctrl))
        p.rotation -= step;
    if (mouse_down(mouse_right) || joy_down(joy_button_turn, 0) || joy_down(joy_button_right_shoulder, 0) ||
        key_down(key_left_alt))
        p.rotation += step;
    if (p.rotation < 0.0f)
        p.rotation = cursor_angle_top;
    else if (p.rotation > cursor_angle_top)
        p.rotation = 0.0f;
}

// A press starts a thrust that steps back to rest. Kept: a left click is only asked for at rest, so
// clicks made during a thrust wait for the next one, while the joystick and Ctrl start it again
// (play_player.clicks_during_a_thrust_wait_for_rest_and_give_one_more_thrust).
void thrust(player_tag &p) {
    int pressed = 0;
    if (p.jab == 0.0f) pressed = mouse_hit(mouse_left);
    if (pressed == 0) pressed = joy_hit(joy_button_fire, 0);
    if (pressed == 0) pressed = key_hit(key_left_ctrl);
    if (pressed != 0) p.jab = thrust_start;
    if (p.jab >= 0.0f)
        p.jab_popped = 0;
    else
        p.jab += thrust_return;
}

}  // namespace

int player_tag::update() {
    const mini_game_rules &r = rules();
    x = static_cast<float>(mouse_x());
    y = static_cast<float>(mouse_y());
    confine(*this);

    const bool sword = r.pop == pop_test::thrust;
    if (r.turn_step != 0.0f) turn(*this, r.turn_step);
    if (sword) thrust(*this);

    flash_level += flash_step;
    if (flash_level <= 0) {
        flash_level = 0;
        flash_step = flash_change;
    }
    if (flash_level >= flash_full) {
        flash_level = flash_full;
        flash_step = -flash_change;
    }

    set_blend(blend_mask);
    set_transform(rotation, r.cursor_scale, r.cursor_scale);
    if (sword) {
        // The sword's handle is the blade's tip, so a thrust moves the picture up and left along the
        // diagonal.
        draw_image(sword_image, x + jab, y + jab, 0);
    } else {
        set_color(flash_level, 30, 30);
        draw_image(sprites, x, y, frame);
    }
    set_color(255, 255, 255);
    set_transform(0.0f, 1.0f, 1.0f);
    return 0;
}
