// Decoding OGG Vorbis through libvorbisfile into stereo float frames, whole or streamed in a loop.
#include "platform/core/vorbis.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/host_files.h"

namespace platform {

// Frees a decoder held by a reader: ov_clear releases the decoder's state and closes the file it
// took over, then the heap object is deleted.
void vorbis_reader::closer::operator()(OggVorbis_File *file) const {
    ov_clear(file);
    delete file;
}

// Returns null if the file cannot be opened or is not Vorbis. Otherwise it returns a reader that
// owns the decoder through file_.
std::unique_ptr<vorbis_reader> vorbis_reader::open(const std::string &host_path) {
    std::FILE *in = host::open_file(host_path, "rb");
    if (!in) return nullptr;
    auto file = std::make_unique<OggVorbis_File>();
    // On success the decoder owns the file and ov_clear closes it; on failure it stays ours.
    if (ov_open(in, file.get(), nullptr, 0) != 0) {
        std::fclose(in);
        return nullptr;
    }
    std::unique_ptr<vorbis_reader> reader(new vorbis_reader);
    reader->file_.reset(file.release());
    const vorbis_info *info = ov_info(reader->file_.get(), -1);
    // file_ already owns the decoder here, so returning null destroys the reader and its closer
    // clears the decoder.
    if (!info || info->channels < 1 || info->rate < 1) return nullptr;
    reader->rate_ = static_cast<int>(info->rate);
    return reader;
}

bool vorbis_headers_valid(const std::string &host_path) {
    std::FILE *in = host::open_file(host_path, "rb");
    if (!in) return false;
    OggVorbis_File file;
    // On success the decoder owns the file and ov_clear closes it; on failure it stays the caller's.
    if (ov_test(in, &file, nullptr, 0) != 0) {
        std::fclose(in);
        return false;
    }
    // ov_test reads only the headers, so success says nothing about the audio after them.
    ov_clear(&file);
    return true;
}

// Fills out with interleaved left/right frames from a single decoded chunk, so it can return fewer
// than frames. A mono link is copied to both sides and channels past the second are dropped. It
// returns 0 at the end, on an error, or after 63 holes in one call.
int vorbis_reader::read(float *out, int frames) {
    int holes = 0;
    while (frames > 0) {
        float **pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(file_.get(), &pcm, frames, &link);
        // A hole is a stretch of lost data in a damaged file: decoding goes on after it.
        if (got == OV_HOLE && ++holes < 64) continue;
        if (got <= 0) return 0;
        const vorbis_info *info = ov_info(file_.get(), link);
        // With no info for the link, the data is taken as mono and pcm[0] feeds both sides.
        const int channels = info ? info->channels : 1;
        const float *left = pcm[0];
        const float *right = channels > 1 ? pcm[1] : pcm[0];
        for (long i = 0; i < got; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
        return static_cast<int>(got);
    }
    return 0;
}

bool vorbis_reader::rewind() { return ov_pcm_seek(file_.get(), 0) == 0; }

// Output frame i samples the source at i * from_rate / to_rate. For example, 4 frames at 22050 Hz
// resampled to 44100 Hz give 8 frames with step 0.5. Frame 7 falls at 3.5, where a and b are both
// clamped to 3, so the last frame is held.
std::vector<float> resample_linear(const std::vector<float> &frames, int from_rate, int to_rate) {
    const std::size_t count = frames.size() / 2;
    if (from_rate == to_rate || count == 0 || from_rate < 1 || to_rate < 1) return frames;
    const auto out_count =
        static_cast<std::size_t>(std::llround(static_cast<double>(count) * to_rate / from_rate));
    std::vector<float> out(out_count * 2);
    const double step = static_cast<double>(from_rate) / to_rate;
    for (std::size_t i = 0; i < out_count; ++i) {
        const double at = static_cast<double>(i) * step;
        const std::size_t a = std::min(static_cast<std::size_t>(at), count - 1);
        const std::size_t b = std::min(a + 1, count - 1);
        const auto t = static_cast<float>(at - static_cast<double>(a));
        for (int side = 0; side < 2; ++side) {
            const float x = frames[2 * a + side];
            const float y = frames[2 * b + side];
            out[2 * i + side] = x + (y - x) * t;
        }
    }
    return out;
}

std::vector<float> decode_whole(const std::string &host_path, int to_rate) {
    std::unique_ptr<vorbis_reader> reader = vorbis_reader::open(host_path);
    if (!reader) return {};
    std::vector<float> frames;
    constexpr int block = 4096;
    for (;;) {
        const std::size_t at = frames.size();
        // Grows by a block of 4096 frames, and then cuts back to what read filled.
        frames.resize(at + 2 * block);
        const int got = reader->read(frames.data() + at, block);
        frames.resize(at + 2 * static_cast<std::size_t>(got));
        if (got == 0) break;
    }
    frames.shrink_to_fit();
    return resample_linear(frames, reader->rate(), to_rate);
}

// step_ is the number of source frames per output frame. For example, 48000 Hz played at 44100 Hz
// gives a step of about 1.088.
std::unique_ptr<looping_stream> looping_stream::open(const std::string &host_path, int to_rate) {
    std::unique_ptr<vorbis_reader> reader = vorbis_reader::open(host_path);
    if (!reader) return nullptr;
    std::unique_ptr<looping_stream> s(new looping_stream);
    s->resampling_ = reader->rate() != to_rate;
    s->step_ = static_cast<double>(reader->rate()) / to_rate;
    s->reader_ = std::move(reader);
    return s;
}

bool looping_stream::restart() {
    if (!reader_->rewind()) return false;
    at_ = position{};
    return true;
}

// Reads until frames are done and rewinds at each end so the sound loops. If a read right after a
// rewind yields nothing, or the rewind fails, the stream is marked dead. A short count therefore
// means dead, and every later call returns 0.
int looping_stream::read_source(float *out, int frames) {
    int done = 0;
    bool just_rewound = false;
    while (done < frames && !at_.dead) {
        const int got = reader_->read(out + 2 * done, frames - done);
        if (got > 0) {
            done += got;
            just_rewound = false;
        } else if (just_rewound || !reader_->rewind()) {
            at_.dead = true;  // nothing to play even from the start
        } else {
            just_rewound = true;
        }
    }
    return done;
}

// Hands out source frames one by one from block_, refilling 1024 frames at a time once the block
// is used up.
bool looping_stream::next_source_frame(float frame[2]) {
    if (at_.block_pos == at_.block_frames) {
        constexpr int block = 1024;
        block_.resize(2 * block);
        at_.block_frames = read_source(block_.data(), block);
        at_.block_pos = 0;
        if (at_.block_frames == 0) return false;
    }
    frame[0] = block_[2 * at_.block_pos];
    frame[1] = block_[2 * at_.block_pos + 1];
    ++at_.block_pos;
    return true;
}

// Interpolates between prev and next with phase in [0, 1), moving forward one source frame each
// time phase reaches 1. With step 0.5, the output is prev, then the midpoint, then the next pair.
// Priming needs two source frames.
int looping_stream::read(float *out, int frames) {
    if (!resampling_) return read_source(out, frames);
    if (!at_.primed) {
        if (!next_source_frame(at_.prev) || !next_source_frame(at_.next)) return 0;
        at_.primed = true;
    }
    for (int i = 0; i < frames; ++i) {
        const auto t = static_cast<float>(at_.phase);
        out[2 * i] = at_.prev[0] + (at_.next[0] - at_.prev[0]) * t;
        out[2 * i + 1] = at_.prev[1] + (at_.next[1] - at_.prev[1]) * t;
        at_.phase += step_;
        while (at_.phase >= 1.0) {
            at_.phase -= 1.0;
            at_.prev[0] = at_.next[0];
            at_.prev[1] = at_.next[1];
            // Frame i is already written, so it counts in the total.
            if (!next_source_frame(at_.next)) return i + 1;
        }
    }
    return frames;
}

}  // namespace platform
