// The end signals: each is taken as one request to end, a repeat of the same signal ends the program at
// once, and the handlers found before come back when the watch ends.
#include "platform/sdl/sdl_signals.h"

#include <gtest/gtest.h>

#include <csignal>

using platform::sdl::end_signals;

TEST(sdl_signals, each_end_signal_is_one_request_to_end) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        end_signals watch;
        EXPECT_FALSE(end_signals::take());
        std::raise(sig);
        EXPECT_TRUE(end_signals::take());
        EXPECT_FALSE(end_signals::take());
    }
}

TEST(sdl_signals, a_second_signal_of_the_same_kind_ends_the_program_at_once) {
    EXPECT_EXIT(
        {
            end_signals watch;
            std::raise(SIGINT);
            std::raise(SIGTERM);
            std::raise(SIGHUP);
            std::raise(SIGTERM);
        },
        testing::KilledBySignal(SIGTERM), "");
}

namespace {
volatile std::sig_atomic_t earlier_handler_ran = 0;
extern "C" void earlier_handler(int) { earlier_handler_ran = 1; }
}  // namespace

TEST(sdl_signals, the_handlers_found_before_come_back) {
    void (*const before)(int) = std::signal(SIGHUP, earlier_handler);
    { end_signals watch; }
    std::raise(SIGHUP);
    EXPECT_EQ(earlier_handler_ran, 1);
    EXPECT_FALSE(end_signals::take());
    std::signal(SIGHUP, before);
}
