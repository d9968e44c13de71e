// Replay files as any bytes: refused with a reason or read whole, never half. Each input is read as it
// is, and again with its size and checksum put right, so that the fuzzer reaches past them into the
// header, the snapshot and the events; a replay read whole is started from its snapshot (or refused)
// and its first frames are played.
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "platform/headless/headless.h"
#include "replay/player.h"
#include "replay/replay_file.h"

namespace {

struct scratch {
    scratch() { enter_scratch_directory(false); }
};

void check(const replay::read_result &r) {
    if (r.replay.has_value() == !r.error.empty()) std::abort();
}

// The bytes with the size field and the checksum they would have were they written whole.
std::vector<unsigned char> put_right(std::vector<unsigned char> b) {
    constexpr std::size_t size_at = 10, header = 14;
    if (b.size() < header + 4) return b;
    const auto n = static_cast<std::uint32_t>(b.size());
    for (int i = 0; i < 4; ++i) b[size_at + i] = static_cast<unsigned char>(n >> (8 * i));
    const auto crc =
        static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(n - 4)));
    for (int i = 0; i < 4; ++i) b[n - 4 + i] = static_cast<unsigned char>(crc >> (8 * i));
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static scratch dir;
    const std::vector<unsigned char> bytes(data, data + size);
    check(replay::decode(bytes));
    check(replay::decode_header(bytes));
    const replay::read_result r = replay::decode(put_right(bytes));
    check(r);
    if (!r.replay) return 0;
    platform::headless &h = platform::install_headless();
    h.set_mixing(false);
    platform::set_logging(false);
    std::string why;
    std::unique_ptr<replay::player> p = replay::player::start(*r.replay, true, why);
    if (!p) {
        if (why.empty()) std::abort();
        return 0;
    }
    for (int i = 0; i < 5 && p->frame(); ++i) {
    }
    return 0;
}
