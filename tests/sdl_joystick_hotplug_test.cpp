// The desktop backend with a joystick pulled out and plugged in again during play: nothing held or
// deflected stays so while it is gone, and it works again when it comes back. SDL's virtual joystick
// and its dummy video driver stand in for the device and the display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "harness.h"
#include "platform/core/core.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"

namespace {

// The desktop backend on SDL's dummy display, the headless one back when the test ends.
class desktop_without_display {
  public:
    desktop_without_display() {
        testing_support::set_environment("SDL_VIDEODRIVER", "dummy");
        testing_support::set_environment("SDL_AUDIODRIVER", "dummy");
        testing_support::set_environment("SALTBURST_RENDERER", "software");
        // The dummy display has no window with the input focus; SDL would hold back the stick's events.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        platform::reset_core();
        platform::install_sdl_backend();
        open_display(640, 480, 0, 60, 2);
        joy_count();
    }
    ~desktop_without_display() {
        platform::install_headless();
        testing_support::set_environment("SDL_VIDEODRIVER", nullptr);
        testing_support::set_environment("SDL_AUDIODRIVER", nullptr);
        testing_support::set_environment("SALTBURST_RENDERER", nullptr);
    }
};

// A virtual stick with two axes and four buttons; its device index, or -1.
int plug_in() { return SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0); }

}  // namespace

TEST(sdl_joystick, unplugged_while_held_then_plugged_in_again) {
    desktop_without_display desktop;
    const int index = plug_in();
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick *stick = SDL_JoystickOpen(index);  // the same device the backend opens
    ASSERT_NE(stick, nullptr);
    const SDL_JoystickID id = SDL_JoystickInstanceID(stick);
    present_frame();  // takes in the device's arrival

    SDL_JoystickSetVirtualAxis(stick, 0, SDL_JOYSTICK_AXIS_MIN);
    SDL_JoystickSetVirtualButton(stick, 2, SDL_PRESSED);
    SDL_JoystickUpdate();
    present_frame();
    EXPECT_EQ(joy_x(0), -1.0f);
    EXPECT_TRUE(joy_down(2, 0));

    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(index);
    for (int i = 0; i < 3; ++i) present_frame();
    EXPECT_EQ(joy_x(0), 0.0f);
    EXPECT_EQ(joy_y(0), 0.0f);
    EXPECT_FALSE(joy_down(2, 0));

    const int again = plug_in();
    ASSERT_GE(again, 0) << SDL_GetError();
    present_frame();
    stick = SDL_JoystickOpen(again);
    ASSERT_NE(stick, nullptr);
    EXPECT_NE(SDL_JoystickInstanceID(stick), id);
    SDL_JoystickSetVirtualAxis(stick, 1, SDL_JOYSTICK_AXIS_MAX);
    SDL_JoystickSetVirtualButton(stick, 0, SDL_PRESSED);
    SDL_JoystickUpdate();
    present_frame();
    EXPECT_EQ(joy_y(0), 1.0f);
    EXPECT_TRUE(joy_down(0, 0));
    SDL_JoystickClose(stick);
    SDL_JoystickDetachVirtual(again);
}
