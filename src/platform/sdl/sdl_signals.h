// The end signals (SIGTERM, SIGINT, SIGHUP) taken as a request to close the window, so that a desktop
// logging out, a closed terminal or Ctrl+C end the game in its orderly way.
#pragma once

#include <csignal>

namespace platform::sdl {

// Catches the end signals while it lives and puts back the handlers it found when it goes. A caught
// signal only sets a flag; the event pump reads it. A second signal of the same kind, arriving while
// the game is still ending, ends the program at once as the system's default does.
class end_signals {
  public:
    end_signals();
    ~end_signals();
    end_signals(const end_signals &) = delete;
    end_signals &operator=(const end_signals &) = delete;

    // True once for each time one or more end signals arrived since the last call.
    static bool take();

  private:
#if defined(_WIN32)
    // Windows has SIGTERM and SIGINT (Ctrl+C in a console) only, and std::signal alone.
    void (*previous_[2])(int){};
#else
    struct sigaction previous_[3]{};
#endif
};

}  // namespace platform::sdl
