// The best-score file as any bytes: read at start-up and written back at exit. Twelve bytes or more
// give their first twelve back, anything shorter starts every best at 0.
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_input.h"
#include "game.h"

namespace {
// A working directory of its own with a data folder, made once.
struct scratch {
    scratch() { enter_scratch_directory(true); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static scratch dir;
    {
        std::ofstream out("data/hiscore.dat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    hiscore_file(0);
    std::array<std::uint8_t, 12> expected{};
    if (size >= 12) std::memcpy(expected.data(), data, 12);
    for (int i = 0; i < 3; ++i) {
        std::int32_t v = 0;
        std::memcpy(&v, expected.data() + 4 * i, 4);  // little-endian, as the machines the game runs on
        if (players[static_cast<std::size_t>(i)].best_score != v) std::abort();
    }
    hiscore_file(1);
    std::ifstream in("data/hiscore.dat", std::ios::binary);
    const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
    if (written != std::vector<std::uint8_t>(expected.begin(), expected.end())) std::abort();
    return 0;
}
