// Falling bubbles: spawning a wave, drawing, the pop test of each mini game, popping and landing, and
// the powder keg's blast. The numbers are the mini game's row of rules (state/rules.h) and the item
// kinds' rows (assets/items.h).
//
// A bubble lands when, in its update, it was not popped and its centre is below landing_line; its fall
// moves it after that test, so it lands on the update after the one that took it past the line. Kept, as
// every rule marked so below: the golden replays pin it, and so does the test named
// (play_bubble.lands_only_once_above_360_and_a_pop_wins_over_the_landing).
#include <string>

#include "play/play.h"

namespace {

void pop(bubble_tag &b, player_tag &p, float sc) {
    const std::int32_t k = b.frame;
    const item_kind_info &kind = item_info(k);
    // A thrust pops once; a touch lets the next bubble updated become the target.
    if (rules().pop == pop_test::thrust)
        p.jab_popped = 1;
    else
        target_set = 0;

    spawn_ring_burst(b.x, b.y, sc);
    spawn_flying_item(b.x, b.y, sc, k);
    spawn_sparks(b.x, b.y, sc, pop_sparks);

    if (kind.blast_points != 0) {
        keg_blast = 1;  // resolved once every bubble has had its update (blast_kegs)
        play_sfx(snd_keg);
        spawn_explosion(b.x, b.y, sc);
    }
    if (kind.freeze_frames != 0) {
        play_sfx(snd_time);
        freeze_timer = kind.freeze_frames;
    }
    chain_pop(k);

    play_sfx(snd_pop);
    p.goal -= 1;
    p.score += pop_points * p.round;
}

// The last marooned character ends the game: the game-over screen opens after this play frame. Kept: a
// second character landing in the same frame is marooned too and takes the last place in lost_kinds
// (play_bubble.two_characters_landing_at_the_last_chance_both_count).
void end_game(player_tag &p) {
    over_delay = game_over_delay;
    game_state = screen::game_over;
    play_sfx(snd_bonus);
    stop_channel(music_channel);
    p.marooned = marooned_limit;
}

void land(bubble_tag &b, player_tag &p, float sc) {
    const std::int32_t k = b.frame;
    const item_kind_info &kind = item_info(k);
    target_set = 0;
    spawn_ring_burst(b.x, b.y, sc);
    spawn_sparks(b.x, b.y, sc, landing_sparks);

    const bool safe = rules().still_lands_safely && b.spinning == 0;
    if (kind.character) {
        if (safe) {
            play_sfx(snd_pop);
            p.score += safe_landing_points * p.round;
            return;
        }
        p.marooned += 1;
        if (p.marooned >= marooned_limit) end_game(p);
        p.score += kind.landing_penalty;
        lost_kinds[static_cast<std::size_t>(p.marooned - 1)] = k;
        // Kept: at the last character this banner is posted after the game has ended, so it is never seen.
        message.new_msg("Marooned! " + std::to_string(kind.landing_penalty) + " pts", cue::marooned);
        return;
    }
    if (safe) return;

    play_sfx(snd_marooned);
    message.new_msg(
        kind.penalty_label + std::string(" Penalty ") + std::to_string(kind.landing_penalty) + " pts",
        cue::bonus);
    p.score += kind.landing_penalty;
}

// The pop tests, each on the cursor as the previous frame left it, truncated to whole numbers.
bool touched(const bubble_tag &b, const player_tag &p, std::int32_t px, std::int32_t py, std::int32_t prot) {
    // Kept: the box is centred on the anchor without the wobble, and the angle window does not wrap at
    // 360 (play_bubble.pop_box_and_angle_window_of_saltburst).
    const float reach = rules().pop_reach;
    const float window = rules().pop_angle_window;
    const float fx = static_cast<float>(px);
    const float fy = static_cast<float>(py);
    const float fr = static_cast<float>(prot);
    return fx < b.x + reach && fx > b.x - reach && fy < b.y + reach && fy > b.y - reach &&
           p.frame == b.frame && fr > b.rotation - window && fr < b.rotation + window;
}

bool thrust_hit(const bubble_tag &b, const player_tag &p, std::int32_t px, std::int32_t py) {
    // Kept: the wobble is added to the pointer, not to the bubble, so the box sits at x - wobble
    // (play_bubble.pop_box_of_bladeburst_is_shifted_by_the_wobble).
    const float reach = rules().pop_reach;
    const float wx = static_cast<float>(px) + b.wobble;
    const float fy = static_cast<float>(py);
    return p.jab != 0.0f && p.jab_popped == 0 && wx < b.x + reach && wx > b.x - reach && fy < b.y + reach &&
           fy > b.y - reach && b.spinning != 0;
}

}  // namespace

int bubble_tag::Create() {
    const mini_game_rules &r = rules();
    // A row's place is drawn once, in double, and kept whole: it never starts at wave_left + wave_spread.
    std::int32_t start = 0;
    if (r.wave_size > 1) start = trunc_int(static_cast<double>(wave_left) + rnd(0.0f, r.wave_spread));
    for (int i = 0; i < r.wave_size; ++i) {
        bubble_tag b;
        b.spinning = trunc_int(rnd(0.0f, 2.0f));
        b.frame = trunc_int(rnd(static_cast<float>(item_captain), static_cast<float>(item_stopwatch + 1)));
        if (r.wave_size > 1) {
            b.x = static_cast<float>(start);
            start += r.wave_pitch;
        } else {
            b.x = wave_left + rnd(0.0f, r.wave_spread);
        }
        b.rotation = rnd(0.0f, full_turn);
        b.y = spawn_y;
        b.wobble_step = trunc_int(rnd(0.0f, 2.0f)) == 0 ? -wobble_speed : wobble_speed;
        bubble_list.push_back(b);
    }
    return 0;
}

int bubble_tag::update() {
    const mini_game_rules &r = rules();
    player_tag &p = players[mini_game];
    // The cursor as the previous frame left it: the player's update runs after the bubbles.
    const std::int32_t px = trunc_int(p.x);
    const std::int32_t py = trunc_int(p.y);
    const std::int32_t prot = trunc_int(p.rotation);

    if (target_set == 0) {
        target_set = 1;
        p.frame = frame;
        // Kept: this update still judges the new target against the angle read above
        // (play_bubble.dizzyburst_cursor_takes_the_target_angle_one_frame_late).
        if (r.takes_target_angle) p.rotation = rotation;
    }

    const float sc = r.item_scale;
    if (r.spin != 0.0f && spinning != 0) rotation += r.spin;
    ring_rotation += ring_turn;  // without bound

    set_blend(blend_mask);
    set_transform(rotation, sc, sc);
    draw_image(sprites, x + wobble, y, frame);
    set_rotation(0.0f);
    set_blend(blend_alpha);
    set_alpha(0.5f);
    set_scale(sc + ring_scale_over, sc + ring_scale_over);
    set_rotation(static_cast<float>(ring_rotation));
    draw_image(sprites, x + wobble, y, frame_ring);
    set_rotation(0.0f);
    draw_image(sprites, x + wobble, y, frame_shine);
    set_alpha(1.0f);
    set_scale(sc, sc);

    const bool hit =
        r.pop == pop_test::thrust ? thrust_hit(*this, p, px, py) : touched(*this, p, px, py, prot);

    // The record stays in its list until the end of this update, so the steps below never touch a
    // released bubble; nothing in between looks at the list.
    bool gone = false;
    if (hit) {
        pop(*this, p, sc);
        gone = true;
    } else if (y > landing_line) {
        land(*this, p, sc);
        gone = true;
    }

    if (wobble < -wobble_limit)
        wobble_step = wobble_speed;
    else if (wobble > wobble_limit)
        wobble_step = -wobble_speed;

    set_transform(0.0f, 1.0f, 1.0f);

    if (freeze_timer == 0) {
        wobble += wobble_step;
        y += r.fall;
    }

    if (gone) remove_from_list(bubble_list, this);
    return 0;
}

// Blows up every keg and every bubble of the chain's kind (only kegs while no chain runs); the popped keg
// counts as the first. Kept: the chain stays as it was, so its next break pays it again
// (play_chain.keg_pays_the_chain_but_keeps_it).
int blast_kegs() {
    player_tag &p = players[mini_game];
    const std::int32_t points = item_info(item_keg).blast_points;
    keg_blast = 0;
    std::int32_t n = 1;
    const float s = rules().item_scale;
    walk_list(bubble_list, [&](bubble_tag &b) {
        if (b.frame != item_keg && b.frame != chain_kind) return;
        n += 1;
        spawn_explosion(b.x, b.y, s);
        remove_from_list(bubble_list, &b);
    });
    target_set = 0;
    p.score += n * points;
    message.new_msg("Powder Keg Bonus: " + std::to_string(n * points) + " pts", cue::silent);
    return 0;
}
