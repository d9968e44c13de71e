// The game's pictures, font and sounds: loading them and cutting the sprite sheet, and starting sound
// effects and music tracks at the current volumes.
#pragma once

#include <cstdint>

#include "assets/items.h"
#include "platform/platform.h"

extern image sword_image;
extern image blast_image;
extern image pause_image;
extern image sprites;  // the strip of frames named in items.h
extern image title_image;
extern image background_image;
extern image menu_image;
extern font game_font;

extern sound snd_pop;
extern sound snd_select;
extern sound snd_keg;
extern sound snd_time;
extern sound snd_round;
extern sound snd_bonus;
extern sound snd_marooned;

// The music tracks play_music takes.
constexpr int track_intro = 1;  // the splash, the menus, the game-over screen
constexpr int track_play = 2;

// The volumes each run starts with: the top step, 100%.
constexpr std::int32_t volume_top_step = 10;
constexpr float full_volume = 1.0f;

extern channel music_channel;
extern float music_volume;
extern float sfx_volume;
extern std::int32_t music_step;  // 0 (Off) to volume_top_step (100%)
extern std::int32_t sfx_step;

// Creates the blank images the sprite sheet is cut into (and the pause's copy of the screen), each of
// the size of its cut.
void create_images();
// Loads the font, cuts the sprite sheet into the images above and loads the sound effects.
int load_assets();
// Loads the backdrop and the menu's panel. They come after the splash's logo is let go, so that at a
// large drawing scale (each is tens of megabytes there) the three are never held at once.
void load_backdrops();
int play_sfx(sound snd);
int play_music(int track);

// Puts the handles, the music channel and the volumes back at the values a new process starts with.
void reset_assets_globals();
