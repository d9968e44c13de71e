// Pads as the game's joystick port 0, driven through SDL's virtual joysticks: controller buttons and
// axes as the game numbers them, raw joysticks in their own numbering, mapping files, and pads
// plugged in and pulled out while the game runs.
#include "platform/sdl/sdl_pads.h"

#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "harness.h"
#include "platform/core/core.h"

namespace fs = std::filesystem;
using platform::sdl::pads;

namespace {

struct joystick_closer {
    void operator()(SDL_Joystick *j) const { SDL_JoystickClose(j); }
};

// A virtual pad: a controller SDL maps by itself, or a device it knows no mapping for.
class virtual_pad {
  public:
    enum class kind { controller, unknown };
    explicit virtual_pad(kind k) {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        if (k == kind::controller) {
            desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
            desc.naxes = SDL_CONTROLLER_AXIS_MAX;
            desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
            desc.name = "virtual controller";
        } else {
            desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
            desc.naxes = 3;
            desc.nbuttons = 12;
            desc.name = "virtual unknown stick";
            desc.vendor_id = 0x1234;  // gives it a GUID of its own, for a mapping file to name
            desc.product_id = 0x5678;
        }
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index_, 0) << SDL_GetError();
        joystick_.reset(SDL_JoystickOpen(index_));
        EXPECT_NE(joystick_, nullptr) << SDL_GetError();
    }
    ~virtual_pad() { unplug(); }

    SDL_JoystickID id() const { return SDL_JoystickInstanceID(joystick_.get()); }
    SDL_JoystickGUID guid() const { return SDL_JoystickGetGUID(joystick_.get()); }
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(joystick_.get(), b, down ? 1 : 0); }
    void axis(int a, Sint16 v) { SDL_JoystickSetVirtualAxis(joystick_.get(), a, v); }
    void unplug() {
        if (!joystick_) return;
        const int index = device_index();
        joystick_.reset();
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }

  private:
    int device_index() const {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id()) return i;
        return -1;
    }
    int index_ = -1;
    std::unique_ptr<SDL_Joystick, joystick_closer> joystick_;
};

class sdl_pads : public testing::Test {
  protected:
    void SetUp() override {
        platform::reset_input();
        // Only the test's own virtual pads: no real devices or background threads of other drivers.
        SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
        pump();
    }
    void TearDown() override {
        set.close_all();
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        platform::reset_input();
    }

    // Lets SDL read the pads and hands every event to them, as the backend's event loop does.
    void pump() {
        SDL_JoystickUpdate();
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) set.take(e);
    }

    pads set;
};

using vp = virtual_pad::kind;

}  // namespace

TEST(sdl_pad_buttons, controller_buttons_are_numbered_alike_on_every_pad) {
    struct {
        SDL_GameControllerButton button;
        int game;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},
        {SDL_CONTROLLER_BUTTON_B, 1},
        {SDL_CONTROLLER_BUTTON_X, 2},
        {SDL_CONTROLLER_BUTTON_Y, 3},
        {SDL_CONTROLLER_BUTTON_START, 2},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 6},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 7},
        {SDL_CONTROLLER_BUTTON_BACK, -1},
        {SDL_CONTROLLER_BUTTON_GUIDE, -1},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::sdl::controller_button_number(c.button), c.game)
            << SDL_GameControllerGetStringForButton(c.button);
}

TEST_F(sdl_pads, a_controller_presses_the_games_buttons_and_moves_its_axes) {
    virtual_pad pad(vp::controller);
    pump();
    ASSERT_EQ(set.port0(), pad.id());
    ASSERT_TRUE(set.port0_mapped());

    struct {
        SDL_GameControllerButton button;
        int game;
    } presses[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},
        {SDL_CONTROLLER_BUTTON_B, 1},
        {SDL_CONTROLLER_BUTTON_X, 2},
        {SDL_CONTROLLER_BUTTON_Y, 3},
        {SDL_CONTROLLER_BUTTON_START, 2},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 6},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 7},
    };
    for (const auto &p : presses) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(p.button));
        pad.button(p.button, true);
        pump();
        EXPECT_TRUE(joy_down(p.game));
        pad.button(p.button, false);
        pump();
        EXPECT_FALSE(joy_down(p.game));
        EXPECT_EQ(joy_hit(p.game), 1);
        for (int b = 0; b < 32; ++b) EXPECT_EQ(joy_hit(b), 0) << b;
    }

    // Start and the west button share button 2: one press while the other is held adds none.
    pad.button(SDL_CONTROLLER_BUTTON_X, true);
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    pump();
    pad.button(SDL_CONTROLLER_BUTTON_X, false);
    pump();
    EXPECT_TRUE(joy_down(2));
    pad.button(SDL_CONTROLLER_BUTTON_START, false);
    pump();
    EXPECT_FALSE(joy_down(2));
    EXPECT_EQ(joy_hit(2), 1);

    // The left stick and the d-pad both steer, exactly -1 and +1 at the ends; the d-pad wins.
    struct {
        const char *what;
        Sint16 x, y;
        std::vector<SDL_GameControllerButton> dpad;
        float joy_x, joy_y;
    } steer[] = {
        {"stick at rest", 0, 0, {}, 0.0f, 0.0f},
        {"stick full left and down", -32768, 32767, {}, -1.0f, 1.0f},
        {"stick full right and up", 32767, -32768, {}, 1.0f, -1.0f},
        {"stick short of the end", 32766, -32767, {}, 32766 / 32767.0f, -32767 / 32768.0f},
        {"d-pad left", 0, 0, {SDL_CONTROLLER_BUTTON_DPAD_LEFT}, -1.0f, 0.0f},
        {"d-pad up and right",
         0,
         0,
         {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
         1.0f,
         -1.0f},
        {"d-pad down over a stick held up", 0, -32768, {SDL_CONTROLLER_BUTTON_DPAD_DOWN}, 0.0f, 1.0f},
    };
    for (const auto &s : steer) {
        SCOPED_TRACE(s.what);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTX, s.x);
        pad.axis(SDL_CONTROLLER_AXIS_LEFTY, s.y);
        for (SDL_GameControllerButton b : s.dpad) pad.button(b, true);
        pump();
        EXPECT_EQ(joy_x(), s.joy_x);
        EXPECT_EQ(joy_y(), s.joy_y);
        for (SDL_GameControllerButton b : s.dpad) pad.button(b, false);
        pump();
    }
    for (int b = 0; b < 32; ++b) EXPECT_EQ(joy_hit(b), 0) << b;  // the d-pad is no button to the game
}

TEST_F(sdl_pads, an_unknown_device_keeps_its_own_numbering) {
    virtual_pad pad(vp::unknown);
    pump();
    ASSERT_EQ(set.port0(), pad.id());
    EXPECT_FALSE(set.port0_mapped());
    pad.button(5, true);
    pad.button(11, true);
    pad.axis(0, -32768);
    pad.axis(1, 32767);
    pad.axis(2, 32767);  // a third axis moves nothing
    pump();
    EXPECT_TRUE(joy_down(5));
    EXPECT_TRUE(joy_down(11));
    EXPECT_EQ(joy_x(), -1.0f);
    EXPECT_EQ(joy_y(), 1.0f);
}

TEST_F(sdl_pads, a_mapping_file_beside_the_sounds_makes_an_unknown_device_a_controller) {
    testing_support::work_dir installed(false);
    virtual_pad pad(vp::unknown);
    char guid[33];
    SDL_JoystickGetGUIDString(pad.guid(), guid, sizeof guid);
    // This pad's south button is its button 4 and its Start its button 9.
    std::ofstream(installed.path() / "gamecontrollerdb.txt")
        << "# a pad of the player's\n"
        << guid << ",Virtual mapped stick,a:b4,b:b5,x:b6,y:b7,start:b9,leftx:a0,lefty:a1,platform:"
        << SDL_GetPlatform() << ",\n";
    EXPECT_EQ(platform::sdl::add_mapping_files({installed.path() / "nothing-here", installed.path()}), 1);
    pad.unplug();
    virtual_pad again(vp::unknown);
    pump();
    ASSERT_EQ(set.port0(), again.id());
    EXPECT_TRUE(set.port0_mapped());
    again.button(4, true);
    again.button(9, true);
    pump();
    EXPECT_TRUE(joy_down(0));
    EXPECT_TRUE(joy_down(2));
    EXPECT_FALSE(joy_down(4));
    EXPECT_FALSE(joy_down(9));
}

TEST_F(sdl_pads, pads_come_and_go_while_the_game_runs) {
    EXPECT_EQ(set.port0(), std::nullopt);
    auto first = std::make_unique<virtual_pad>(vp::controller);
    pump();
    ASSERT_EQ(set.port0(), first->id());  // plugged in at any moment: port 0, as none was there

    auto second = std::make_unique<virtual_pad>(vp::unknown);
    pump();
    EXPECT_EQ(set.count(), 2);
    EXPECT_EQ(set.port0(), first->id());  // the second waits its turn
    second->button(1, true);
    pump();
    EXPECT_FALSE(joy_down(1));

    // Pulled out with a button held and the stick deflected, a press not yet read by the game.
    first->button(SDL_CONTROLLER_BUTTON_A, true);
    first->axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pump();
    ASSERT_TRUE(joy_down(0));
    ASSERT_EQ(joy_x(), -1.0f);
    first->unplug();
    pump();
    EXPECT_FALSE(joy_down(0));
    EXPECT_EQ(joy_hit(0), 0);
    EXPECT_EQ(joy_x(), 0.0f);
    EXPECT_EQ(joy_y(), 0.0f);
    // The pad still plugged in takes over; its button held since before counts from its next press.
    EXPECT_EQ(set.port0(), second->id());
    EXPECT_EQ(set.count(), 1);
    EXPECT_FALSE(joy_down(1));
    second->button(1, false);
    pump();
    second->button(1, true);
    pump();
    EXPECT_EQ(joy_hit(1), 1);

    second->unplug();
    pump();
    EXPECT_EQ(set.port0(), std::nullopt);
    EXPECT_EQ(set.count(), 0);

    // Plugged back in, it works as before.
    virtual_pad back(vp::controller);
    pump();
    ASSERT_EQ(set.port0(), back.id());
    back.button(SDL_CONTROLLER_BUTTON_START, true);
    pump();
    EXPECT_EQ(joy_hit(2), 1);
}

TEST_F(sdl_pads, pads_plugged_in_before_start_up_are_opened_once) {
    virtual_pad a(vp::controller);
    virtual_pad b(vp::unknown);
    pads fresh;
    EXPECT_EQ(fresh.open_present(), 2);
    SDL_Event e;
    SDL_PumpEvents();
    while (SDL_PollEvent(&e) != 0) fresh.take(e);  // the added events SDL queued for them as well
    EXPECT_EQ(fresh.count(), 2);
    EXPECT_EQ(fresh.port0(), a.id());
    fresh.close_all();
}
