// The message banner: one text at a time that swells in, holds, then grows and fades out; and the
// feedback part's globals. Its timings are in state/rules.h; as they stand, a message is live for 131
// play frames (the 32-bit float steps end the swell on its 26th update, the hold follows, then the fade),
// as feedback_banner.a_message_swells_holds_and_fades_over_131_play_frames checks.
#include "feedback/feedback.h"

std::list<specialfx_tag> fx_list;
message_tag message;

void reset_feedback_globals() {
    fx_list.clear();
    message = message_tag{};
}

int message_tag::new_msg(const std::string &words, cue sound) {
    enable = 1;
    y = banner_y;
    growing = 1;
    text = words;
    scale = banner_start_scale;
    alpha = banner_start_alpha;
    if (sound == cue::bonus) play_sfx(snd_bonus);
    if (sound == cue::round) play_sfx(snd_round);
    if (sound == cue::marooned) play_sfx(snd_marooned);
    return 0;
}

int message_tag::update() {
    // Outside play the banner neither moves on nor shows; it resumes from the same values.
    if (enable == 0 || game_state != screen::play) return 0;

    if (growing != 0) {
        alpha += banner_alpha_step;
        scale -= banner_scale_step;
        if (alpha > 1.0f) alpha = 1.0f;
        if (scale <= 1.0f) {
            scale = 1.0f;
            growing = 0;
            counter = banner_hold;
        }
    } else if (counter != 0) {
        counter -= 1;
    } else {
        scale += banner_scale_step;
        alpha -= banner_alpha_step;
        if (alpha <= 0.0f) {
            enable = 0;
            alpha = 0.0f;
        }
    }

    // Drawn also on the update that has just switched the banner off, then at alpha 0.
    set_blend(blend_alpha);
    set_alpha(alpha);
    set_transform(0.0f, scale, scale);
    x = static_cast<float>(screen_centre_x) - static_cast<float>(text_width(text)) * scale / 2.0f;
    draw_shadowed_text(text, x, y, {2.0f, 2.0f, 20}, 250, 250, 0);
    set_transform(0.0f, 1.0f, 1.0f);
    set_alpha(1.0f);
    set_color(255, 255, 255);
    return 0;
}

int draw_shadowed_text(std::string_view text, float x, float y, text_shadow shadow, int r, int g, int b) {
    set_color(shadow.grey, shadow.grey, shadow.grey);
    draw_text(text, x + shadow.dx, y + shadow.dy);
    set_color(r, g, b);
    draw_text(text, x, y);
    return 0;
}
