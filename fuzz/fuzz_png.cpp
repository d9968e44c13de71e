// PNG pictures from outside: decoded to RGBA or refused with a reason, never anything between.
#include <cstdlib>
#include <span>
#include <string>

#include "platform/core/png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    platform::decoded_png out;
    std::string error;
    const bool ok = platform::decode_png(std::span<const unsigned char>(data, size), out, error);
    if (ok) {
        if (out.width <= 0 || out.height <= 0) std::abort();
        if (out.pixels.size() != static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height))
            std::abort();
    } else if (error.empty()) {
        std::abort();  // a refusal always says why
    }
    return 0;
}
