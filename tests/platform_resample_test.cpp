// The mix at a device rate other than the mixer's (the browser's 48 kHz): a sound keeps its length in
// seconds and its pitch, and the way a device splits its requests changes no sample.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/core.h"

namespace {

const std::string bell = std::string(SALTBURST_SOURCE_DIR) + "/data/timebell.ogg";

// Plays the bell alone and mixes it at `rate` in requests of `chunk` frames until it has ended.
std::vector<float> bell_at(int rate, int chunk) {
    platform::reset_audio();
    const channel ch = cue_sound(load_sound(bell, 0));
    resume_channel(ch);
    std::vector<float> out;
    std::vector<float> part(2 * static_cast<std::size_t>(chunk));
    for (int guard = 0; channel_playing(ch) && guard < 100000; ++guard) {
        platform::mix_audio_at(part.data(), chunk, rate);
        out.insert(out.end(), part.begin(), part.end());
    }
    // One more request: what the converter still held of the sound's last frames.
    platform::mix_audio_at(part.data(), chunk, rate);
    out.insert(out.end(), part.begin(), part.end());
    platform::reset_audio();
    return out;
}

// Seconds from the start to the last sounding frame, and upward zero crossings of the left side a second.
struct measure {
    double seconds = 0;
    double crossings_per_second = 0;
};

measure measure_of(const std::vector<float> &stereo, int rate) {
    std::size_t last = 0;
    int crossings = 0;
    for (std::size_t i = 0; i + 1 < stereo.size() / 2; ++i) {
        if (stereo[2 * i] != 0 || stereo[2 * i + 1] != 0) last = i;
        if (stereo[2 * i] < 0 && stereo[2 * i + 2] >= 0) ++crossings;
    }
    const double seconds = static_cast<double>(last + 1) / rate;
    return {seconds, crossings / seconds};
}

TEST(audio_rate, a_sound_keeps_its_length_and_pitch_at_another_device_rate) {
    const measure native = measure_of(bell_at(platform::mix_rate, 735), platform::mix_rate);
    ASSERT_GT(native.seconds, 0.2);
    for (const int rate : {48000, 32000, 96000}) {
        SCOPED_TRACE(rate);
        const measure m = measure_of(bell_at(rate, 800), rate);
        EXPECT_NEAR(m.seconds, native.seconds, 2.0 / rate + 1e-9);
        EXPECT_NEAR(m.crossings_per_second, native.crossings_per_second, native.crossings_per_second * 0.01);
    }
}

TEST(audio_rate, the_size_of_the_device_requests_changes_no_sample) {
    const std::vector<float> whole = bell_at(48000, 48000);
    for (const int chunk : {1, 333, 800, 1024}) {
        SCOPED_TRACE(chunk);
        std::vector<float> split = bell_at(48000, chunk);
        const std::size_t n = std::min(whole.size(), split.size());
        ASSERT_GT(n, 48000u);
        EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n), split.begin()));
    }
}

TEST(audio_rate, at_the_mixer_rate_the_mix_is_passed_straight_through) {
    std::vector<float> a = bell_at(platform::mix_rate, 735);
    platform::reset_audio();
    const channel ch = cue_sound(load_sound(bell, 0));
    resume_channel(ch);
    std::vector<float> b(a.size());
    for (std::size_t at = 0; at < b.size(); at += 2 * 735) platform::mix_audio(b.data() + at, 735);
    platform::reset_audio();
    EXPECT_EQ(a, b);
}

}  // namespace
