// The end signals (SIGTERM, SIGINT, SIGHUP) turned into a flag that the event pump reads as a request
// to close the window.
#include "platform/sdl/sdl_signals.h"

#include <SDL.h>

namespace platform::sdl {
namespace {

#if defined(_WIN32)
constexpr int signals[] = {SIGTERM, SIGINT};
#else
constexpr int signals[] = {SIGTERM, SIGINT, SIGHUP};
#endif

// Written by the handler and read by the game's thread; a handler may touch nothing else safely.
volatile std::sig_atomic_t end_signal_caught = 0;

extern "C" void catch_end_signal(int) { end_signal_caught = 1; }

}  // namespace

#if defined(_WIN32)

end_signals::end_signals() {
    // SDL would otherwise turn SIGINT and SIGTERM into a quit event of its own from inside its handler.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The handler is used once: the system puts back the default, which ends the program, before it runs.
    for (int i = 0; i < 2; ++i) previous_[i] = std::signal(signals[i], catch_end_signal);
}

end_signals::~end_signals() {
    for (int i = 0; i < 2; ++i) std::signal(signals[i], previous_[i]);
}

#else

end_signals::end_signals() {
    // SDL would otherwise turn SIGINT and SIGTERM into a quit event of its own from inside its handler.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = catch_end_signal;
    sigemptyset(&action.sa_mask);
    // Interrupted reads and writes carry on; the handler is used once, then the default ends the program.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &action, &previous_[i]);
}

end_signals::~end_signals() {
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &previous_[i], nullptr);
}

#endif

bool end_signals::take() {
    if (end_signal_caught == 0) return false;
    end_signal_caught = 0;
    return true;
}

}  // namespace platform::sdl
