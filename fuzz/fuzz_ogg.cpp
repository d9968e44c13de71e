// OGG Vorbis from outside: the whole-file decode of effects, the looping stream of music, and both played
// through the mixer on their channels.
#include <cstdlib>
#include <vector>

#include "fuzz_input.h"
#include "platform/core/core.h"
#include "platform/core/vorbis.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static memory_file file;
    const std::string path = file.hold(data, size);
    if (path.empty()) return 0;

    const std::vector<float> whole = platform::decode_whole(path, platform::mix_rate);
    if (whole.size() % 2 != 0) std::abort();  // stereo frames, never half of one

    // A looping stream fills what it is asked for, or less where a damaged file cannot go on (the
    // mixer then ends the channel); a few reads take it round its end on short files.
    if (auto stream = platform::looping_stream::open(path, platform::mix_rate)) {
        std::vector<float> out(2 * 4096);
        for (int i = 0; i < 4; ++i) {
            const int got = stream->read(out.data(), 4096);
            if (got < 0 || got > 4096) std::abort();
        }
    }

    // The mixer: an effect and a looping track on their channels, mixed for a few frames of the game.
    platform::reset_audio();
    const sound effect = load_sound(path, 0);
    const sound music = load_sound(path, sound_loop);
    const channel a = cue_sound(effect);
    const channel b = cue_sound(music);
    set_channel_volume(b, 0.5f);
    resume_channel(a);
    resume_channel(b);
    std::vector<float> mix(2 * 735);
    for (int i = 0; i < 4; ++i) {
        platform::mix_audio(mix.data(), 735);
        for (float s : mix)
            if (!(s >= -1.0f && s <= 1.0f)) std::abort();  // the sum stays inside full scale, never NaN
    }
    stop_channel(a);
    platform::reset_audio();
    return 0;
}
