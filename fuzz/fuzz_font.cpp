// TrueType fonts from outside: loaded or refused; a loaded one measures and lays out the game's texts.
#include <cstdlib>
#include <span>
#include <string>

#include "platform/core/font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string error;
    const std::int32_t id = platform::load_font(std::span<const unsigned char>(data, size), 28, 0, 1, error);
    if (id == 0) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const char *text : {"Saltburst! 0123456789", "Quit Saltburst!", "-2147483648", ""}) {
        if (platform::font_text_width(id, text) < 0) std::abort();
        platform::layout_text(id, text);
    }
    platform::font_atlas(id);
    platform::reset_fonts();
    return 0;
}
