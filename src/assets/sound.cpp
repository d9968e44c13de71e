// Starting sound effects and music tracks at the current volumes.
#include "assets/assets.h"

int play_sfx(sound snd) {
    // Cued paused and given its volume before it starts, so no sound begins at a wrong volume.
    const channel ch = cue_sound(snd);
    set_channel_volume(ch, sfx_volume);
    resume_channel(ch);
    return 0;
}

int play_music(int track) {
    const char *path = track == track_intro ? "data\\sb_intro.ogg" : "data\\sb_play.ogg";
    const sound music = load_sound(path, 1);
    music_channel = cue_sound(music);
    set_channel_volume(music_channel, music_volume);
    resume_channel(music_channel);
    return 0;
}
