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
float music_volume = full_volume;
float sfx_volume = full_volume;
std::int32_t music_step = volume_top_step;
std::int32_t sfx_step = volume_top_step;

namespace {

// Where a picture lies on the sprite sheet, and so the size of the image it is cut into.
struct sheet_cut {
    int x, y, width, height;
};
constexpr sheet_cut sword_cut = {436, 253, 58, 49};
constexpr sheet_cut title_cut = {3, 254, 424, 90};
constexpr sheet_cut blast_cut = {499, 253, 124, 124};
// The strip's frames are the cells of the grid above those, left to right and then the next row; one
// grey grid line lies around and between the cells, which are never cut with it.
constexpr int cell_size = 124;
constexpr int cell_pitch = cell_size + 1;
constexpr int first_cell = cell_pitch - cell_size;  // one grid line in from the sheet's corner
constexpr int cell_columns = 5;

}  // namespace

void create_images() {
    sword_image = create_image(sword_cut.width, sword_cut.height, 1);
    blast_image = create_image(blast_cut.width, blast_cut.height, 1);
    pause_image = create_image(platform::screen_width, platform::screen_height, 1);
    set_auto_mid_handle(true);
    sprites = create_image(cell_size, cell_size, strip_frames);
    title_image = create_image(title_cut.width, title_cut.height, 1);
    set_auto_mid_handle(false);
}

int load_assets() {
    game_font = load_image_font("fonts\\booteroo.ttf", 28, 4);
    set_image_font(game_font);
    const image sheet = load_image("graphx\\sbst_sf1.png");

    // The sheet lands pixel for pixel on the black back buffer, and each picture is grabbed from it.
    clear_screen();
    draw_image(sheet, 0, 0, 0);
    grab_image(sword_image, sword_cut.x, sword_cut.y, 0);
    grab_image(title_image, title_cut.x, title_cut.y, 0);
    grab_image(blast_image, blast_cut.x, blast_cut.y, 0);
    mid_handle_image(blast_image);
    int x = first_cell;
    int y = first_cell;
    int column = 1;
    for (int f = 0; f < strip_frames; ++f) {
        grab_image(sprites, x, y, f);
        x += cell_pitch;
        column += 1;
        if (column > cell_columns) {
            column = 1;
            x = first_cell;
            y += cell_pitch;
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

void load_backdrops() {
    background_image = load_image("graphx\\sbst_bg1.png");
    menu_image = load_image("graphx\\sbst_menu.png");
    mid_handle_image(menu_image);
}

void reset_assets_globals() {
    sword_image = blast_image = pause_image = sprites = title_image = background_image = menu_image = {};
    game_font = {};
    snd_pop = snd_select = snd_keg = snd_time = snd_round = snd_bonus = snd_marooned = {};
    music_channel = {};
    music_volume = full_volume;
    sfx_volume = full_volume;
    music_step = volume_top_step;
    sfx_step = volume_top_step;
}
