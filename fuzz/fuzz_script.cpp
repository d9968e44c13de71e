// Input scripts for the headless runner as any text: read whole or refused with the line named, never
// half read.
#include <cstdlib>
#include <sstream>
#include <string>

#include "replay_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    const tools::script s = tools::read_script(in, "fuzz");
    if (!s.ok()) {
        if (!s.events.empty() || s.error.rfind("fuzz:", 0) != 0) std::abort();
        return 0;
    }
    for (const tools::script_event &e : s.events) {
        if (e.frame < 0) std::abort();
        if (e.event.what == platform::input_event::kind::joy_axis &&
            !(e.event.value >= -1 && e.event.value <= 1))
            std::abort();
    }
    return 0;
}
