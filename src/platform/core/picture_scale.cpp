// Remaking a picture at another drawing scale: separable box filtering, each texel's footprint cut to the
// logical pixel its centre lies in.
#include "platform/core/picture_scale.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Along one axis, the source texels each new texel takes and their weights (summing to 1).
struct axis_taps {
    std::vector<int> first, count;
    std::vector<float> weights;  // count[i] weights for texel i, one texel after another
    std::vector<int> at;         // where texel i's weights start
};

axis_taps make_taps(int out_n, int src_n, double from, double to) {
    axis_taps t;
    t.first.resize(out_n), t.count.resize(out_n), t.at.resize(out_n);
    const double logical_n = src_n / from;
    for (int i = 0; i < out_n; ++i) {
        t.at[i] = static_cast<int>(t.weights.size());
        t.first[i] = 0, t.count[i] = 0;
        const double lo = i / to, hi = (i + 1) / to;
        const double pixel = std::floor((i + 0.5) / to);
        if (pixel >= logical_n) continue;  // beyond the picture: clear
        const double a = std::max(lo, pixel) * from;
        const double b = std::min({hi, pixel + 1, logical_n}) * from;
        if (!(b > a)) continue;
        const int t0 = std::max(0, static_cast<int>(std::floor(a)));
        const int t1 = std::min(src_n, static_cast<int>(std::ceil(b)));
        t.first[i] = t0;
        for (int s = t0; s < t1; ++s) {
            const double w = std::min(b, s + 1.0) - std::max(a, static_cast<double>(s));
            t.weights.push_back(static_cast<float>(std::max(0.0, w) / (b - a)));
        }
        t.count[i] = t1 - t0;
    }
    return t;
}

}  // namespace

int texels_for(int logical, double scale) {
    // A hair under the product before rounding up, so that a product the scale's rounding leaves a
    // little above a whole number (640 x 1.6) stays that number.
    return std::max(1, static_cast<int>(std::ceil(logical * scale - 1e-6)));
}

texel_buffer rescale_picture(const std::uint32_t *src, int src_w, int src_h, double from, double to,
                             int out_w, int out_h) {
    texel_buffer out(static_cast<std::size_t>(out_w) * out_h);
    const axis_taps across = make_taps(out_w, src_w, from, to);
    const axis_taps down = make_taps(out_h, src_h, from, to);
    // Each new row: the source rows it takes, weighted and summed per channel, then across.
    std::vector<float> row(static_cast<std::size_t>(src_w) * 4);
    for (int j = 0; j < out_h; ++j) {
        if (down.count[j] == 0) continue;
        std::fill(row.begin(), row.end(), 0.0f);
        for (int k = 0; k < down.count[j]; ++k) {
            const float w = down.weights[down.at[j] + k];
            const std::uint32_t *line = src + static_cast<std::size_t>(down.first[j] + k) * src_w;
            for (int x = 0; x < src_w; ++x) {
                const std::uint32_t t = line[x];
                float *c = row.data() + 4 * static_cast<std::size_t>(x);
                c[0] += w * static_cast<float>(t >> 24);
                c[1] += w * static_cast<float>((t >> 16) & 0xFF);
                c[2] += w * static_cast<float>((t >> 8) & 0xFF);
                c[3] += w * static_cast<float>(t & 0xFF);
            }
        }
        std::uint32_t *dst = out.data() + static_cast<std::size_t>(j) * out_w;
        for (int i = 0; i < out_w; ++i) {
            float sum[4] = {0, 0, 0, 0};
            for (int k = 0; k < across.count[i]; ++k) {
                const float w = across.weights[across.at[i] + k];
                const float *c = row.data() + 4 * static_cast<std::size_t>(across.first[i] + k);
                for (int ch = 0; ch < 4; ++ch) sum[ch] += w * c[ch];
            }
            std::uint32_t texel = 0;
            for (int ch = 0; ch < 4; ++ch)
                texel = texel << 8 | static_cast<std::uint32_t>(std::clamp(std::lround(sum[ch]), 0L, 255L));
            dst[i] = texel;
        }
    }
    return out;
}

std::string scaled_picture_name(std::string_view name, int times) {
    const std::size_t slash = name.find_last_of("\\/");
    const std::size_t dot = name.rfind('.');
    const std::size_t at =
        dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? name.size() : dot;
    return std::string(name.substr(0, at)) + "@" + std::to_string(times) + "x" + std::string(name.substr(at));
}

}  // namespace platform
