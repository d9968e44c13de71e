// Pads as the game's joystick port 0: controllers read through SDL's mappings, raw joysticks as their
// own numbering, hot-plugged by instance id.
#include "platform/sdl/sdl_pads.h"

#include <algorithm>
#include <system_error>

#include "platform/core/core.h"
#include "platform/core/host_files.h"
#include "platform/sdl/sdl_input.h"

namespace platform::sdl {

namespace {

constexpr int game_buttons = 32;  // the joystick buttons the game's input counts

struct controller_closer {
    void operator()(SDL_GameController *c) const { SDL_GameControllerClose(c); }
};
struct joystick_closer {
    void operator()(SDL_Joystick *j) const { SDL_JoystickClose(j); }
};

}  // namespace

struct pads::pad {
    SDL_JoystickID id = -1;
    std::unique_ptr<SDL_GameController, controller_closer> controller;  // when SDL has a mapping
    std::unique_ptr<SDL_Joystick, joystick_closer> joystick;            // otherwise
    SDL_Joystick *joy() const {
        return controller ? SDL_GameControllerGetJoystick(controller.get()) : joystick.get();
    }
};

int controller_button_number(SDL_GameControllerButton button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return 0;
        case SDL_CONTROLLER_BUTTON_B:
            return 1;
        case SDL_CONTROLLER_BUTTON_X:
        case SDL_CONTROLLER_BUTTON_START:
            return 2;
        case SDL_CONTROLLER_BUTTON_Y:
            return 3;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return 6;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return 7;
        default:
            return -1;
    }
}

int add_mapping_files(const std::vector<std::filesystem::path> &folders) {
    int added = 0;
    for (const std::filesystem::path &folder : folders) {
        const std::filesystem::path file = folder / "gamecontrollerdb.txt";
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) continue;
        // SDL takes names in UTF-8 on every system.
        const std::string name = host::name_of(file);
        const int n = SDL_GameControllerAddMappingsFromFile(name.c_str());
        if (n < 0) {
            std::fprintf(stderr, "saltburst: %s: %s\n", name.c_str(), SDL_GetError());
            continue;
        }
        added += n;
    }
    return added;
}

pads::pads() = default;
pads::~pads() { open_.clear(); }

int pads::open_present() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) add(i);
    return count();
}

std::optional<SDL_JoystickID> pads::port0() const {
    if (port0_ == nullptr) return std::nullopt;
    return port0_->id;
}

bool pads::port0_mapped() const { return port0_ != nullptr && port0_->controller != nullptr; }

pads::pad *pads::find(SDL_JoystickID id) {
    for (const auto &p : open_)
        if (p->id == id) return p.get();
    return nullptr;
}

void pads::add(int device_index) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // A pad reported twice (as a joystick and as a controller, or when already open) opens once.
    if (id < 0 || find(id) != nullptr) return;
    auto p = std::make_unique<pad>();
    p->id = id;
    if (SDL_IsGameController(device_index)) p->controller.reset(SDL_GameControllerOpen(device_index));
    // A device whose mapping cannot be used is still played with, in its own numbering.
    if (!p->controller) p->joystick.reset(SDL_JoystickOpen(device_index));
    if (p->joy() == nullptr) return;
    open_.push_back(std::move(p));
    if (port0_ == nullptr) take_port0(*open_.back());
}

void pads::remove(SDL_JoystickID id) {
    auto it = std::find_if(open_.begin(), open_.end(), [&](const auto &p) { return p->id == id; });
    if (it == open_.end()) return;
    if (it->get() == port0_) release_port0();
    open_.erase(it);
    if (port0_ == nullptr && !open_.empty()) take_port0(*open_.front());
}

void pads::close_all() {
    release_port0();
    open_.clear();
}

// The stick and the d-pad as they stand when the pad becomes port 0; buttons already held count from
// their next press.
void pads::take_port0(pad &p) {
    port0_ = &p;
    held_.reset();
    raw_held_.reset();
    if (p.controller) {
        SDL_GameController *c = p.controller.get();
        stick_x_ = axis_value(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        stick_y_ = axis_value(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                                           SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN})
            held_[b] = SDL_GameControllerGetButton(c, b) != 0;
        feed_axes();
        return;
    }
    const int axes = std::min(SDL_JoystickNumAxes(p.joy()), 2);
    for (int a = 0; a < 2; ++a)
        input_joy_axis(a, a < axes ? axis_value(SDL_JoystickGetAxis(p.joy(), a)) : 0.0f);
}

// Port 0 pulled out: the axes at rest, no button held and no press left over for the game to read.
void pads::release_port0() {
    if (port0_ == nullptr) return;
    port0_ = nullptr;
    held_.reset();
    raw_held_.reset();
    stick_x_ = 0;
    stick_y_ = 0;
    input_joy_gone();
}

// The d-pad wins over the stick on its axis; both ends read exactly -1 and +1.
void pads::feed_axes() {
    const int dx = int{held_[SDL_CONTROLLER_BUTTON_DPAD_RIGHT]} - int{held_[SDL_CONTROLLER_BUTTON_DPAD_LEFT]};
    const int dy = int{held_[SDL_CONTROLLER_BUTTON_DPAD_DOWN]} - int{held_[SDL_CONTROLLER_BUTTON_DPAD_UP]};
    input_joy_axis(0, dx != 0 ? static_cast<float>(dx) : stick_x_);
    input_joy_axis(1, dy != 0 ? static_cast<float>(dy) : stick_y_);
}

void pads::controller_button(SDL_GameControllerButton button, bool down) {
    if (button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
    const int number = controller_button_number(button);
    // Two pad buttons share game button 2: it is held while either is, pressed when the first goes down.
    auto game_held = [&] {
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            if (held_[b] && controller_button_number(static_cast<SDL_GameControllerButton>(b)) == number)
                return true;
        return false;
    };
    const bool before = number >= 0 && game_held();
    held_[button] = down;
    if (number >= 0) {
        if (const bool after = game_held(); after != before) input_joy_button(number, after);
        return;
    }
    feed_axes();
}

void pads::controller_axis(SDL_GameControllerAxis axis, Sint16 value) {
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) stick_x_ = axis_value(value);
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) stick_y_ = axis_value(value);
    if (axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY) feed_axes();
}

void pads::take(const SDL_Event &e) {
    const bool mapped = port0_mapped();
    const bool raw = port0_ != nullptr && !mapped;
    switch (e.type) {
        case SDL_JOYDEVICEADDED:
            add(e.jdevice.which);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            add(e.cdevice.which);
            break;
        case SDL_JOYDEVICEREMOVED:
            remove(e.jdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            remove(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (mapped && e.cbutton.which == port0_->id)
                controller_button(static_cast<SDL_GameControllerButton>(e.cbutton.button),
                                  e.cbutton.state == SDL_PRESSED);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (mapped && e.caxis.which == port0_->id)
                controller_axis(static_cast<SDL_GameControllerAxis>(e.caxis.axis), e.caxis.value);
            break;
        case SDL_JOYAXISMOTION:
            if (raw && e.jaxis.which == port0_->id && e.jaxis.axis < 2)
                input_joy_axis(e.jaxis.axis, axis_value(e.jaxis.value));
            break;
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP:
            if (raw && e.jbutton.which == port0_->id && e.jbutton.button < game_buttons) {
                const bool down = e.jbutton.state == SDL_PRESSED;
                if (raw_held_[e.jbutton.button] == down) break;
                raw_held_[e.jbutton.button] = down;
                input_joy_button(e.jbutton.button, down);
            }
            break;
        default:
            break;
    }
}

}  // namespace platform::sdl
