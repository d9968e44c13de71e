// The mixer: sounds, channels and their operations on the game's thread, and the mix that the audio
// device's thread pulls. Effects are decoded once into memory; looping music streams from its file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

#include "platform/core/core.h"
#include "platform/core/vorbis.h"

namespace platform {
namespace {

struct sound_data {
    std::string name;  // as the game named it, for the log
    std::string host_path;
    bool looping = false;
    bool playable = false;  // false for a missing or undecodable file: it plays silence
    bool assumed = false;   // neither read nor decoded: playable or not as assume_sounds says
    // A sound kept in memory, at mix_rate: interleaved stereo, or one sample a frame for both channels
    // when `mono` (a sound whose two channels are the same is kept once).
    std::vector<float> frames;
    bool mono = false;
    std::size_t frame_count() const { return mono ? frames.size() : frames.size() / 2; }
};

// Keeps a stereo sound whose two channels are equal in every frame as one channel: half the memory,
// and the very same mix.
void keep_once_if_mono(sound_data &snd) {
    const std::vector<float> &f = snd.frames;
    for (std::size_t i = 0; i + 1 < f.size(); i += 2)
        if (std::memcmp(&f[i], &f[i + 1], sizeof(float)) != 0) return;  // bit for bit, the sign of zero too
    std::vector<float> once(f.size() / 2);
    for (std::size_t i = 0; i < once.size(); ++i) once[i] = f[2 * i];
    snd.frames = std::move(once);
    snd.mono = true;
}

struct proved_track {
    file_identity file;
    std::shared_ptr<const sound_data> data;
};

struct voice;

// Decoders of stopped music, kept to play the same track again: opening a track costs a few tenths of a
// millisecond of the game's frame, winding a kept decoder back a few microseconds. A few at most, by
// the sound they decode (a track proved again after its file changed is another sound).
class parked_decoders {
  public:
    void park(std::shared_ptr<const sound_data> snd, std::unique_ptr<looping_stream> stream) {
        std::unique_ptr<looping_stream> dropped;  // closed after the lock
        std::lock_guard guard(lock_);
        if (kept_.size() == limit) {
            dropped = std::move(kept_.front().second);
            kept_.erase(kept_.begin());
        }
        kept_.emplace_back(std::move(snd), std::move(stream));
    }
    // A kept decoder of the sound, wound back to its start; empty when there is none.
    std::unique_ptr<looping_stream> take(const sound_data *snd) {
        std::unique_ptr<looping_stream> s;
        {
            std::lock_guard guard(lock_);
            auto it = std::find_if(kept_.begin(), kept_.end(),
                                   [snd](const auto &k) { return k.first.get() == snd; });
            if (it == kept_.end()) return nullptr;
            s = std::move(it->second);
            kept_.erase(it);
        }
        return s->restart() ? std::move(s) : nullptr;
    }
    void clear() {
        std::vector<std::pair<std::shared_ptr<const sound_data>, std::unique_ptr<looping_stream>>> dropped;
        std::lock_guard guard(lock_);
        dropped.swap(kept_);
    }

  private:
    static constexpr std::size_t limit = 4;
    std::mutex lock_;
    // Each decoder beside the sound it decodes, held so that no other sound takes its place meanwhile.
    std::vector<std::pair<std::shared_ptr<const sound_data>, std::unique_ptr<looping_stream>>> kept_;
};

parked_decoders &parked();

struct voice {
    voice() = default;
    voice(const voice &) = delete;
    voice &operator=(const voice &) = delete;
    // The last holder of a voice, the game's thread or the mixer's, hands its decoder on to be kept.
    ~voice() {
        if (stream && snd) parked().park(snd, std::move(stream));
    }

    std::int32_t id = 0;
    std::shared_ptr<const sound_data> snd;   // none for an idle channel
    std::unique_ptr<looping_stream> stream;  // a looping sound's own decoder
    // Under the state lock.
    float volume = 1;
    bool running = false;  // resumed and not paused
    // The mixer's alone once the channel is in the table.
    std::size_t position = 0;

    bool has_sound() const {
        if (!snd || !snd->playable) return false;
        if (snd->assumed) return true;
        return snd->looping ? stream != nullptr : !snd->frames.empty();
    }
    const std::string &sound_name() const {
        static const std::string none;
        return snd ? snd->name : none;
    }
};

struct mixer_state {
    // Guards the channel table, the playing list and every voice's volume and running flag. Held only
    // to look up or copy, never while decoding.
    std::mutex state_lock;
    std::map<std::int32_t, std::shared_ptr<voice>> channels;
    std::vector<std::shared_ptr<voice>> playing;
    std::int32_t next_channel = 1;

    // The game thread's alone: the sounds are created and looked up only there.
    std::map<std::int32_t, std::shared_ptr<const sound_data>> sounds;
    std::int32_t next_sound = 1;
    // Looping tracks already proved playable, by host path: the game loads its music again at every
    // change of track.
    std::map<std::string, proved_track> proved;

    // Held through a whole mix, so that two callers never mix at once; the game's operations never
    // take it. The buffers are kept between mixes so an ordinary mix allocates nothing.
    std::mutex mix_lock;
    std::vector<std::pair<std::shared_ptr<voice>, float>> mixing;
    std::vector<std::shared_ptr<voice>> ended;
    std::vector<float> scratch;
    float limiter_reduction = 0;  // 1 - the limiter's gain on the sum: 0 while the sum is untouched
    bool held = false;            // the mix is silence and every channel waits where it is

    // When set, sounds are not read: every one is playable but those named here.
    std::optional<std::set<std::string>> assumed_unplayable;
};

// Made before the mixer, so that it outlives the voices the mixer's tables hold at exit.
parked_decoders &parked() {
    static parked_decoders p;
    return p;
}

mixer_state &mixer() {
    parked();
    static mixer_state m;
    return m;
}

void drop_from_playing(mixer_state &m, const voice *v) {
    std::erase_if(m.playing, [v](const std::shared_ptr<voice> &p) { return p.get() == v; });
}

// Removes a channel whose sound is over; its handle then names nothing.
void retire(mixer_state &m, const std::shared_ptr<voice> &v) {
    v->running = false;
    drop_from_playing(m, v.get());
    auto it = m.channels.find(v->id);
    if (it != m.channels.end() && it->second == v) m.channels.erase(it);
}

struct audio_trail_state {
    bool on = false;
    std::vector<audio_record> ops;
};

audio_trail_state &trail() {
    static audio_trail_state t;
    return t;
}

void log_op(std::string_view op, channel ch, const std::string &sound_name, float volume = 0) {
    const bool to_log = logging();
    if (!to_log && !trail().on) return;
    audio_record r;
    r.op = op;
    r.channel = ch.id;
    r.sound = sound_name;
    r.volume = volume;
    if (trail().on) trail().ops.push_back(r);
    if (to_log) audio_log().push_back(std::move(r));
}

// Adds one channel's next `frames` frames into out; true when its sound ended within them.
bool mix_voice(voice &v, float volume, float *out, int frames, std::vector<float> &scratch) {
    if (v.snd->assumed) return false;  // no sound to hear; it plays on as long as it is let
    if (v.stream) {
        scratch.resize(std::max(scratch.size(), static_cast<std::size_t>(frames) * 2));
        const int got = v.stream->read(scratch.data(), frames);
        for (int i = 0; i < 2 * got; ++i) out[i] += scratch[i] * volume;
        return got < frames;
    }
    const std::size_t total = v.snd->frame_count();
    const std::size_t count = std::min(static_cast<std::size_t>(frames), total - v.position);
    if (v.snd->mono) {
        const float *from = v.snd->frames.data() + v.position;
        for (std::size_t i = 0; i < count; ++i) {
            const float sample = from[i] * volume;
            out[2 * i] += sample;
            out[2 * i + 1] += sample;
        }
    } else {
        const float *from = v.snd->frames.data() + 2 * v.position;
        for (std::size_t i = 0; i < 2 * count; ++i) out[i] += from[i] * volume;
    }
    v.position += count;
    return v.position >= total;
}

// The limiter on the sum. While every frame stays under the ceiling the gain is exactly 1 and the mix
// passes untouched, so a single sound (each peaks at -1 dBFS or below) is bit for bit what it was. A
// frame that would pass the ceiling pulls the gain down at once, just far enough to hold that frame
// at the ceiling; the gain then recovers toward 1 with a time constant of 50 ms and is exactly 1 again
// once within 1e-5 of it. The state is the reduction, 1 - gain, so that its decay keeps its precision
// near 1. Returns the reduction to carry into the next block.
constexpr float limiter_ceiling = 0.966f;  // -0.3 dBFS
const float limiter_decay = static_cast<float>(std::exp(-1.0 / (0.050 * mix_rate)));

float limit_sum(float *out, int frames, float reduction) {
    for (int i = 0; i < frames; ++i) {
        float &left = out[2 * i];
        float &right = out[2 * i + 1];
        if (reduction > 0) {
            reduction *= limiter_decay;
            if (reduction < 1e-5f) reduction = 0;
        }
        const float peak = std::max(std::fabs(left), std::fabs(right));
        float gain = 1 - reduction;
        if (peak * gain > limiter_ceiling) {
            gain = limiter_ceiling / peak;
            reduction = 1 - gain;
        }
        if (reduction > 0) {
            left *= gain;
            right *= gain;
        }
        // Full scale holds whatever the rounding of the gain does.
        left = std::clamp(left, -1.0f, 1.0f);
        right = std::clamp(right, -1.0f, 1.0f);
    }
    return reduction;
}

}  // namespace

void mix_audio(float *out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    mixer_state &m = mixer();
    std::lock_guard mixing_guard(m.mix_lock);
    {
        std::lock_guard guard(m.state_lock);
        if (m.playing.empty() || m.held) {
            m.limiter_reduction = 0;  // over silence there is nothing left to hold down
            return;
        }
        for (const std::shared_ptr<voice> &v : m.playing) m.mixing.emplace_back(v, v->volume);
    }
    for (auto &[v, volume] : m.mixing)
        if (mix_voice(*v, volume, out, frames, m.scratch)) m.ended.push_back(v);
    if (!m.ended.empty()) {
        std::lock_guard guard(m.state_lock);
        for (const std::shared_ptr<voice> &v : m.ended) retire(m, v);
    }
    // Dropping the last reference to a stopped channel frees it here, outside the state lock.
    m.ended.clear();
    m.mixing.clear();
    m.limiter_reduction = limit_sum(out, frames, m.limiter_reduction);
}

namespace {

// The mix at another device rate: the mixer's frames, and where between two of them the next output
// frame falls, as a count of 1/rate steps past the first (exact, so no drift builds up).
struct rate_converter {
    int rate = 0;
    std::vector<float> pending;  // stereo frames from the mixer; the first is the current one
    std::int64_t phase = 0;
};

rate_converter &converter() {
    static rate_converter c;
    return c;
}

}  // namespace

void mix_audio_at(float *out, int frames, int rate) {
    if (rate == mix_rate || rate <= 0) {
        mix_audio(out, frames);
        return;
    }
    if (frames <= 0) return;
    rate_converter &c = converter();
    if (c.rate != rate) c = rate_converter{rate, {}, 0};
    // The mixer's frames this call reaches: up to the one after the last output frame's position.
    const std::int64_t last = c.phase + static_cast<std::int64_t>(frames - 1) * mix_rate;
    const auto needed = static_cast<std::size_t>(last / rate + 2);
    const std::size_t have = c.pending.size() / 2;
    if (have < needed) {
        c.pending.resize(2 * needed);
        mix_audio(c.pending.data() + 2 * have, static_cast<int>(needed - have));
    }
    // Linear interpolation between neighbouring frames.
    for (int i = 0; i < frames; ++i) {
        const auto at = static_cast<std::size_t>(c.phase / rate);
        const float t = static_cast<float>(c.phase % rate) / static_cast<float>(rate);
        for (int side = 0; side < 2; ++side) {
            const float a = c.pending[2 * at + side], b = c.pending[2 * at + 2 + side];
            out[2 * i + side] = a + (b - a) * t;
        }
        c.phase += mix_rate;
    }
    const auto passed = static_cast<std::size_t>(c.phase / rate);
    c.pending.erase(c.pending.begin(), c.pending.begin() + static_cast<std::ptrdiff_t>(2 * passed));
    c.phase -= static_cast<std::int64_t>(passed) * rate;
}

void hold_sound(bool held) {
    mixer_state &m = mixer();
    std::lock_guard guard(m.state_lock);
    m.held = held;
}

void assume_sounds(std::optional<std::set<std::string>> unplayable) {
    mixer().assumed_unplayable = std::move(unplayable);
}

std::vector<std::string> unplayable_sounds() {
    std::set<std::string> names;
    for (const auto &[id, snd] : mixer().sounds)
        if (!snd->playable) names.insert(snd->name);
    return {names.begin(), names.end()};
}

void keep_audio_trail(bool on) {
    trail().on = on;
    trail().ops.clear();
}

void take_audio_trail(std::vector<audio_record> &into) {
    into.clear();
    into.swap(trail().ops);
}

void reset_audio() {
    trail() = audio_trail_state{};
    converter() = rate_converter{};
    mixer_state &m = mixer();
    {
        std::map<std::int32_t, std::shared_ptr<voice>> channels;
        std::vector<std::shared_ptr<voice>> playing;
        {
            std::lock_guard guard(m.state_lock);
            channels.swap(m.channels);
            playing.swap(m.playing);
            m.next_channel = 1;
        }
    }
    parked().clear();  // after the voices, whose decoders come here as they go
    m.sounds.clear();
    m.proved.clear();
    m.next_sound = 1;
    m.assumed_unplayable.reset();
    std::lock_guard mixing_guard(m.mix_lock);
    m.limiter_reduction = 0;
    std::lock_guard guard(m.state_lock);
    m.held = false;
}

mixer_picture mixer_now() {
    mixer_state &m = mixer();
    std::lock_guard guard(m.state_lock);
    mixer_picture p;
    p.next_channel = m.next_channel;
    for (const auto &[id, v] : m.channels)
        p.channels.push_back({id, v->sound_name(), v->snd && v->snd->looping, v->volume, v->running});
    return p;
}

void restore_mixer(const mixer_picture &p) {
    mixer_state &m = mixer();
    std::vector<std::shared_ptr<voice>> voices;
    for (const channel_picture &c : p.channels) {
        auto v = std::make_shared<voice>();
        v->id = c.id;
        v->volume = c.volume;
        v->running = c.running;
        if (!c.sound.empty()) {
            // The sound the game loaded under that name, else the same file loaded anew.
            for (const auto &[id, snd] : m.sounds)
                if (snd->name == c.sound && snd->looping == c.looping) v->snd = snd;
            if (!v->snd) v->snd = m.sounds.at(load_sound(c.sound, c.looping ? sound_loop : 0).id);
            if (v->snd->looping && v->snd->playable && !v->snd->assumed) {
                v->stream = parked().take(v->snd.get());
                if (!v->stream) v->stream = looping_stream::open(v->snd->host_path, mix_rate);
            }
        }
        if (!v->has_sound()) v->running = false;
        voices.push_back(std::move(v));
    }
    std::map<std::int32_t, std::shared_ptr<voice>> dropped;  // released after the lock
    std::vector<std::shared_ptr<voice>> dropped_playing;
    std::lock_guard guard(m.state_lock);
    dropped.swap(m.channels);
    dropped_playing.swap(m.playing);
    m.next_channel = p.next_channel;
    for (std::shared_ptr<voice> &v : voices) {
        if (v->running) m.playing.push_back(v);
        m.channels[v->id] = std::move(v);
    }
}

}  // namespace platform

using platform::mixer;
using platform::voice;

sound load_sound(std::string_view path, int flags) {
    platform::mixer_state &m = mixer();
    auto data = std::make_shared<platform::sound_data>();
    data->name = path;
    data->host_path = platform::host_path(path);
    data->looping = (flags & sound_loop) != 0;
    if (m.assumed_unplayable) {
        data->assumed = true;
        data->playable = !m.assumed_unplayable->contains(data->name);
    } else if (data->looping) {
        // Only its headers are proved here; each channel streams it with a decoder of its own. A track
        // proved before, whose file has not changed since, is not proved again.
        const std::optional<platform::file_identity> file = platform::identify_file(data->host_path);
        auto known = m.proved.find(data->host_path);
        if (file && known != m.proved.end() && known->second.file == *file &&
            known->second.data->name == path) {
            const std::int32_t id = m.next_sound++;
            m.sounds.emplace(id, known->second.data);
            return sound{id};
        }
        data->playable = platform::vorbis_headers_valid(data->host_path);
        if (data->playable && file) {
            m.proved[data->host_path] = {*file, data};
        } else {
            m.proved.erase(data->host_path);
        }
    } else {
        data->frames = platform::decode_whole(data->host_path, platform::mix_rate);
        data->playable = !data->frames.empty();
        platform::keep_once_if_mono(*data);
    }
    const std::int32_t id = m.next_sound++;
    m.sounds.emplace(id, std::move(data));
    return sound{id};
}

namespace {

channel add_channel(std::shared_ptr<voice> v) {
    platform::mixer_state &m = mixer();
    std::lock_guard guard(m.state_lock);
    v->id = m.next_channel++;
    m.channels.emplace(v->id, v);
    return channel{v->id};
}

// The channel's voice, looked up under the state lock that the caller holds.
std::shared_ptr<voice> find_voice(channel ch) {
    platform::mixer_state &m = mixer();
    auto it = m.channels.find(ch.id);
    return it == m.channels.end() ? nullptr : it->second;
}

}  // namespace

channel cue_sound(sound snd) {
    platform::mixer_state &m = mixer();
    auto v = std::make_shared<voice>();
    if (auto it = m.sounds.find(snd.id); it != m.sounds.end()) v->snd = it->second;
    if (v->snd && v->snd->looping && v->snd->playable && !v->snd->assumed) {
        v->stream = platform::parked().take(v->snd.get());
        if (!v->stream) v->stream = platform::looping_stream::open(v->snd->host_path, platform::mix_rate);
    }
    const std::string name = v->sound_name();
    const channel ch = add_channel(std::move(v));
    platform::log_op("cue", ch, name);
    return ch;
}

channel alloc_channel() { return add_channel(std::make_shared<voice>()); }

void set_channel_volume(channel ch, float volume) {
    std::string name;
    {
        std::lock_guard guard(mixer().state_lock);
        if (std::shared_ptr<voice> v = find_voice(ch)) {
            v->volume = volume;
            name = v->sound_name();
        }
    }
    platform::log_op("volume", ch, name, volume);
}

void resume_channel(channel ch) {
    std::string name;
    {
        platform::mixer_state &m = mixer();
        std::lock_guard guard(m.state_lock);
        if (std::shared_ptr<voice> v = find_voice(ch)) {
            name = v->sound_name();
            if (!v->has_sound()) {
                platform::retire(m, v);  // silence ends at once
            } else if (!v->running) {
                v->running = true;
                m.playing.push_back(v);
            }
        }
    }
    platform::log_op("resume", ch, name);
}

void pause_channel(channel ch) {
    std::string name;
    {
        platform::mixer_state &m = mixer();
        std::lock_guard guard(m.state_lock);
        if (std::shared_ptr<voice> v = find_voice(ch)) {
            name = v->sound_name();
            if (v->running) {
                v->running = false;
                platform::drop_from_playing(m, v.get());
            }
        }
    }
    platform::log_op("pause", ch, name);
}

void stop_channel(channel ch) {
    std::string name;
    std::shared_ptr<voice> stopped;  // released after the lock, so a decoder never closes under it
    {
        platform::mixer_state &m = mixer();
        std::lock_guard guard(m.state_lock);
        if ((stopped = find_voice(ch))) {
            name = stopped->sound_name();
            platform::retire(m, stopped);
        }
    }
    platform::log_op("stop", ch, name);
}

bool channel_playing(channel ch) {
    std::lock_guard guard(mixer().state_lock);
    const std::shared_ptr<voice> v = find_voice(ch);
    return v && v->running;
}
