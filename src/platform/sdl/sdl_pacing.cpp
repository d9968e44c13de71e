// Frame pacing for the desktop: the frame schedule, the precise wait and the vertical sync check.
#include "platform/sdl/sdl_pacing.h"

#include <thread>

namespace platform::sdl {

pacing_clock::time_point frame_schedule::frame_ready(pacing_clock::time_point now) {
    if (!due_ || now >= *due_) {
        due_ = now + period_;
        return now;
    }
    const pacing_clock::time_point show = *due_;
    due_ = show + period_;
    return show;
}

void frame_schedule::frame_shown(pacing_clock::time_point at) {
    constexpr auto late_wake = std::chrono::milliseconds(1);
    if (due_ && at - (*due_ - period_) > late_wake) due_ = at + period_;
}

void wait_until(pacing_clock::time_point when) {
    // Sleeping threads wake up to a millisecond or so late, so the sleep ends that much early; the rest
    // is spent in short sleeps, then a spin over the last fraction of a millisecond. Yielding instead
    // hands the core to any other runnable process for a whole time slice: on a busy machine that made
    // the typical frame a millisecond late.
    constexpr auto final_stretch = std::chrono::microseconds(1000);
    constexpr auto spin = std::chrono::microseconds(200);
    constexpr auto wake_margin = std::chrono::microseconds(150);
    if (when - pacing_clock::now() > final_stretch) std::this_thread::sleep_until(when - final_stretch);
    for (auto left = when - pacing_clock::now(); left > spin; left = when - pacing_clock::now())
        std::this_thread::sleep_for(left - wake_margin);
    while (pacing_clock::now() < when) {
    }
}

vsync_check::verdict vsync_check::presented(pacing_clock::time_point when) {
    if (verdict_ != verdict::undecided) return verdict_;
    if (!first_) {
        first_ = when;
        return verdict_;
    }
    if (++frames_ < frames_needed) return verdict_;
    // A display synced at 60 Hz or below takes at least 16.7 ms a frame; allow for displays up to 75 Hz.
    const auto average = (when - *first_) / frames_;
    verdict_ = average >= std::chrono::microseconds(13300) ? verdict::works : verdict::fails;
    return verdict_;
}

}  // namespace platform::sdl
