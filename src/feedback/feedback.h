// What the player sees besides the field: effect sprites, the message banner, shadowed text.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

#include "assets/assets.h"
#include "state/fields.h"
#include "state/helpers.h"
#include "state/rules.h"
#include "state/state.h"

struct specialfx_tag {
    float x = 0;
    float y = 0;
    float rotation = 0;
    float speed = 0;
    float angle = 0;
    float scale = 0;
    float alpha = 0;
    float alpha_step = 0;
    float scale_step = 0;
    float rotation_step = 0;
    std::int32_t frame = 0;  // a strip frame, or frame_blast

    static int Create(float x, float y, float rotation_step, float scale, float alpha_step, float alpha,
                      float scale_step, float angle, float speed, std::int32_t frame);
    int update();

    template <class Visit>
    static constexpr void list_fields(Visit &&v) {
        v("x", &specialfx_tag::x, field_use::printed);
        v("y", &specialfx_tag::y, field_use::printed);
        v("rotation", &specialfx_tag::rotation, field_use::printed);
        v("speed", &specialfx_tag::speed, field_use::printed);
        v("angle", &specialfx_tag::angle, field_use::printed);
        v("scale", &specialfx_tag::scale, field_use::printed);
        v("alpha", &specialfx_tag::alpha, field_use::printed);
        v("astp", &specialfx_tag::alpha_step, field_use::printed);
        v("sstp", &specialfx_tag::scale_step, field_use::printed);
        v("rstp", &specialfx_tag::rotation_step, field_use::printed);
        v("frame", &specialfx_tag::frame, field_use::printed);
    }
};
static_assert(listed_field_bytes<specialfx_tag>() == sizeof(specialfx_tag));

// The effects a pop, a landing and a keg blast make, each one specialfx_tag::Create.
int spawn_ring_burst(float x, float y, float scale);     // the bubble's ring, swelling as it fades
int spawn_sparks(float x, float y, float scale, int n);  // shine frames shooting out at random
int spawn_flying_item(float x, float y, float scale, std::int32_t kind);  // the popped item
int spawn_explosion(float x, float y, float scale);

// The sound a banner message starts with; any other value plays none.
enum class cue : std::int32_t { silent = 0, bonus = 1, round = 2, marooned = 3 };

struct message_tag {
    float x = 0;
    float y = 0;
    float alpha = 0;
    float scale = 0;
    float rotation = 0;  // the banner never turns: kept for the printed state
    std::int32_t counter = 0;
    std::int32_t enable = 0;
    std::int32_t growing = 0;  // 1 swelling in; 0 holding for counter frames, then growing and fading out
    std::string text;

    int new_msg(const std::string &words, cue sound);
    int update();

    template <class Visit>
    static constexpr void list_fields(Visit &&v) {
        v("enable", &message_tag::enable, field_use::printed);
        v("mode", &message_tag::growing, field_use::printed);
        v("counter", &message_tag::counter, field_use::printed);
        v("alpha", &message_tag::alpha, field_use::printed);
        v("scale", &message_tag::scale, field_use::printed);
        v("x", &message_tag::x, field_use::printed);
        v("y", &message_tag::y, field_use::printed);
        v("rotation", &message_tag::rotation, field_use::kept_for_print);
        v("msg", &message_tag::text, field_use::printed);
    }
};
static_assert(listed_field_bytes<message_tag>() == sizeof(message_tag));

extern std::list<specialfx_tag> fx_list;
extern message_tag message;

// Where a text's shadow falls from the text, and its grey.
struct text_shadow {
    float dx;
    float dy;
    int grey;
};

// Draws a text with its shadow: the shadow first, in its grey, then the text in the given colour,
// at (x, y); the tint is left at the text's colour.
int draw_shadowed_text(std::string_view text, float x, float y, text_shadow shadow, int r, int g, int b);

// Empties the effect list and puts the banner back as a new process has it.
void reset_feedback_globals();
