// Falling bubbles: spawning a wave, drawing, the pop test of each mini game, popping and landing.
//
// A bubble lands when, in its update, it was not popped and its centre is below y = 360; its fall moves
// it after that test, so it lands on the update after the one that took it past 360.
#include <string>

#include "play/play.h"

namespace {

void pop(bubble_tag &b, player_tag &p, float sc) {
    const std::int32_t k = b.frame;
    if (mini_game == mini::bladeburst)
        p.jab_popped = 1;
    else
        target_set = 0;

    spawn_ring_burst(b.x, b.y, sc);
    spawn_flying_item(b.x, b.y, sc, k);
    spawn_sparks(b.x, b.y, sc, 10);

    if (k == item_keg) {
        keg_blast = 1;
        play_sfx(snd_keg);
        spawn_explosion(b.x, b.y, sc);
    }
    if (k == item_stopwatch) {
        play_sfx(snd_time);
        freeze_timer = 100;
    }
    chain_pop(k);

    play_sfx(snd_pop);
    p.goal -= 1;
    p.score += 2 * p.round;
}

// The third marooned character ends the game: the game-over screen opens after this play frame.
void end_game(player_tag &p) {
    over_delay = 200;
    game_state = screen::game_over;
    play_sfx(snd_bonus);
    stop_channel(music_channel);
    p.marooned = 3;
}

void land(bubble_tag &b, player_tag &p, float sc) {
    const std::int32_t k = b.frame;
    const item_kind_info &kind = item_info(k);
    target_set = 0;
    spawn_ring_burst(b.x, b.y, sc);
    spawn_sparks(b.x, b.y, sc, 20);

    // In "Bladeburst!" only spinning bubbles are to be jabbed, so a still one lands without harm.
    const bool safe = mini_game == mini::bladeburst && b.spinning == 0;
    if (kind.character) {
        if (safe) {
            play_sfx(snd_pop);
            p.score += 2 * p.round;
            return;
        }
        p.marooned += 1;
        if (p.marooned >= 3) end_game(p);
        p.score += kind.landing_penalty;
        lost_kinds[p.marooned - 1] = k;
        message.new_msg("Marooned! " + std::to_string(kind.landing_penalty) + " pts", cue::marooned);
        return;
    }
    if (safe) return;

    play_sfx(snd_marooned);
    message.new_msg(kind.label + std::string(" Penalty ") + std::to_string(kind.landing_penalty) + " pts",
                    cue::bonus);
    p.score += kind.landing_penalty;
}

}  // namespace

int bubble_tag::Create() {
    int count = 1;
    std::int32_t start = 0;
    if (mini_game == mini::bladeburst) {
        count = 5;
        start = trunc_int(120.0 + rnd(0.0f, 80.0f));  // in double, so the row never starts at 200
    }
    for (int i = 0; i < count; ++i) {
        bubble_tag b;
        b.spinning = trunc_int(rnd(0.0f, 2.0f));
        b.frame = trunc_int(rnd(static_cast<float>(item_captain), static_cast<float>(item_stopwatch + 1)));
        if (mini_game == mini::bladeburst) {
            b.x = static_cast<float>(start);
            start += 80;
        } else {
            b.x = 120.0f + rnd(0.0f, 384.0f);
        }
        b.rotation = rnd(0.0f, 360.0f);
        b.y = -100.0f;
        b.wobble_step = trunc_int(rnd(0.0f, 2.0f)) == 0 ? -0.5f : 0.5f;
        bubble_list.push_back(b);
    }
    return 0;
}

int bubble_tag::update() {
    player_tag &p = players[mini_game];
    // The cursor as the previous frame left it: the player's update runs after the bubbles.
    const std::int32_t px = trunc_int(p.x);
    const std::int32_t py = trunc_int(p.y);
    const std::int32_t prot = trunc_int(p.rotation);

    if (target_set == 0) {
        target_set = 1;
        p.frame = frame;
        if (mini_game == mini::dizzyburst) p.rotation = rotation;
    }

    const float sc = item_scale();
    if (mini_game == mini::bladeburst && spinning != 0) rotation += 1.0f;
    ring_rotation += 5;

    set_blend(blend_mask);
    set_transform(rotation, sc, sc);
    draw_image(sprites, x + wobble, y, frame);
    set_rotation(0.0f);
    set_blend(blend_alpha);
    set_alpha(0.5f);
    set_scale(sc + 0.2f, sc + 0.2f);
    set_rotation(static_cast<float>(ring_rotation));
    draw_image(sprites, x + wobble, y, frame_ring);
    set_rotation(0.0f);
    draw_image(sprites, x + wobble, y, frame_shine);
    set_alpha(1.0f);
    set_scale(sc, sc);

    bool hit = false;
    if (mini_game == mini::bladeburst) {
        // The wobble is added to the pointer, not to the bubble: the box sits at x - wobble.
        const float wx = static_cast<float>(px) + wobble;
        const float fy = static_cast<float>(py);
        hit = p.jab != 0.0f && p.jab_popped == 0 && wx < x + 80.0f && wx > x - 80.0f && fy < y + 80.0f &&
              fy > y - 80.0f && spinning != 0;
    } else {
        // The box is centred on the anchor without the wobble, and the angle window does not wrap at 360.
        const float fx = static_cast<float>(px);
        const float fy = static_cast<float>(py);
        const float fr = static_cast<float>(prot);
        hit = fx < x + 25.0f && fx > x - 25.0f && fy < y + 25.0f && fy > y - 25.0f && p.frame == frame &&
              fr > rotation - 15.0f && fr < rotation + 15.0f;
    }

    // The record stays in its list until the end of this update, so the steps below never touch a
    // released bubble; nothing in between looks at the list.
    bool gone = false;
    if (hit) {
        pop(*this, p, sc);
        gone = true;
    } else if (y > 360.0f) {
        land(*this, p, sc);
        gone = true;
    }

    if (wobble < -40.0f)
        wobble_step = 0.5f;
    else if (wobble > 40.0f)
        wobble_step = -0.5f;

    set_transform(0.0f, 1.0f, 1.0f);

    if (freeze_timer == 0) {
        wobble += wobble_step;
        y += mini_game == mini::dizzyburst ? 2.0f : 1.0f;
    }

    if (gone) remove_from_list(bubble_list, this);
    return 0;
}
