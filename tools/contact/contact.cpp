// saltburst-contact: a contact sheet drawn by the game's own drawing code: every item as a bubble over
// the beach at the two sizes play draws it (as in "Saltburst!" and in "Bladeburst!"), a spinning and a
// turned copy, and the sword, the explosion and the title as the game shows them. A second sheet shows
// every item as the cursor draws it (only the red channel lit, pulsing) over the sky, the sea and the sand.
#include <cstdio>
#include <string>

#include "game.h"
#include "platform/headless/headless.h"

namespace {

// One bubble as the bubble update draws it: the item masked, then the ring and the shine half clear.
void bubble(int kind, float x, float y, float sc, float turn) {
    set_blend(blend_mask);
    set_transform(turn, sc, sc);
    draw_image(sprites, x, y, kind);
    set_rotation(0);
    set_blend(blend_alpha);
    set_alpha(0.5f);
    set_scale(sc + 0.2f, sc + 0.2f);
    set_rotation(turn * 2);
    draw_image(sprites, x, y, frame_ring);
    set_rotation(0);
    draw_image(sprites, x, y, frame_shine);
    set_alpha(1);
    set_transform(0, 1, 1);
}

// One item as the player's cursor draws it in "Saltburst!": masked, turned, at 0.6, tinted with the red
// level pulsing and green and blue at 30.
void cursor(int kind, float x, float y, int pulse, float turn) {
    set_blend(blend_mask);
    set_transform(turn, 0.6f, 0.6f);
    set_color(pulse, 30, 30);
    draw_image(sprites, x, y, kind);
    set_color(255, 255, 255);
    set_transform(0, 1, 1);
}

bool save(const char *path) {
    if (platform::save_png(platform::back_buffer(), path)) return true;
    std::fprintf(stderr, "saltburst-contact: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: saltburst-contact OUTPUT.png [CURSOR.png]\n");
        return 2;
    }
    platform::headless &h = platform::install_headless();
    h.press_key(key_escape);
    startup();

    clear_screen();
    draw_background();
    for (int kind = item_captain; kind <= item_stopwatch; ++kind) {
        const float x = 40.0f + 80.0f * static_cast<float>(kind - item_captain);
        bubble(kind, x, 150, 0.6f, 0);
        bubble(kind, x, 250, 0.4f, 0);
        bubble(kind, x, 330, 0.4f, 35);
    }
    set_blend(blend_mask);
    set_transform(0, 0.8f, 0.8f);
    draw_image(sword_image, 40, 400, 0);
    set_transform(0, 1, 1);
    draw_image(sword_image, 110, 400, 0);
    set_blend(blend_alpha);
    for (int i = 0; i < 3; ++i) {
        const float scale = 0.6f + 0.5f * static_cast<float>(i);
        set_alpha(1.0f - 0.3f * static_cast<float>(i));
        set_transform(20.0f * static_cast<float>(i), scale, scale);
        draw_image(blast_image, 260.0f + 130.0f * static_cast<float>(i), 420, 0);
    }
    set_transform(0, 1, 1);
    set_alpha(1);
    set_blend(blend_mask);
    draw_image(title_image, 320, 50, 0);
    if (!save(argv[1])) return 1;
    if (argc == 2) return 0;

    // The cursor's sheet: each row at full and at half pulse, turned both ways, over the sky (y 60 and
    // 140), the sea (y 290) and the sand (y 430).
    clear_screen();
    draw_background();
    const struct {
        float y;
        int pulse;
        float turn;
    } rows[] = {{60, 255, 30}, {140, 128, -60}, {290, 255, 120}, {430, 255, -30}};
    for (const auto &row : rows)
        for (int kind = item_captain; kind <= item_stopwatch; ++kind)
            cursor(kind, 40.0f + 80.0f * static_cast<float>(kind - item_captain), row.y, row.pulse, row.turn);
    return save(argv[2]) ? 0 : 1;
}
