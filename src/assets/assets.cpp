// The assets' globals, and loading the game's pictures, font and sound effects: the sprite sheet cut
// into the images.
#include "assets/assets.h"

image sword_image;
image blast_image;
image pause_image;
image sprites;
image title_image;
image background_image;
image menu_image;
font game_font;

sound snd_pop;
sound snd_select;
sound snd_keg;
sound snd_time;
sound snd_round;
sound snd_bonus;
sound snd_marooned;

channel music_channel;
float music_volume = 1.0f;
float sfx_volume = 1.0f;
std::int32_t music_step = 10;
std::int32_t sfx_step = 10;

int load_assets() {
    game_font = load_image_font("fonts\\booteroo.ttf", 28, 4);
    set_image_font(game_font);
    background_image = load_image("graphx\\sbst_bg1.png");
    menu_image = load_image("graphx\\sbst_menu.png");
    const image sheet = load_image("graphx\\sbst_sf1.png");
    mid_handle_image(menu_image);

    // The sheet lands pixel for pixel on the black back buffer, and each picture is grabbed from it.
    clear_screen();
    draw_image(sheet, 0, 0, 0);
    grab_image(sword_image, 436, 253, 0);
    grab_image(title_image, 3, 254, 0);
    grab_image(blast_image, 499, 253, 0);
    mid_handle_image(blast_image);
    int x = 1;
    int y = 1;
    int column = 1;
    for (int f = 0; f < strip_frames; ++f) {
        grab_image(sprites, x, y, f);
        x += 125;
        column += 1;
        if (column > 5) {
            column = 1;
            x = 1;
            y += 125;
        }
    }
    free_image(sheet);  // every picture is cut from it: it is held only while the assets load

    snd_pop = load_sound("data\\bubblepop.ogg", 0);
    snd_select = load_sound("data\\rapierselect.ogg", 0);
    snd_keg = load_sound("data\\powderkeg.ogg", 0);
    snd_time = load_sound("data\\timebell.ogg", 0);
    snd_round = load_sound("data\\newround.ogg", 0);
    snd_bonus = load_sound("data\\getbonus.ogg", 0);
    snd_marooned = load_sound("data\\marooned.ogg", 0);
    return 0;
}

void reset_assets_globals() {
    sword_image = blast_image = pause_image = sprites = title_image = background_image = menu_image = {};
    game_font = {};
    snd_pop = snd_select = snd_keg = snd_time = snd_round = snd_bonus = snd_marooned = {};
    music_channel = {};
    music_volume = 1.0f;
    sfx_volume = 1.0f;
    music_step = 10;
    sfx_step = 10;
}
