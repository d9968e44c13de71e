// The game's joystick port 0 from the pads plugged in: game controllers through SDL's mappings, so that
// every common pad numbers its buttons alike, and raw joysticks where SDL knows no mapping.
#pragma once

#include <SDL.h>

#include <bitset>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace platform::sdl {

// A controller's button as the game numbers it: the face buttons south, east, west, north are 0, 1,
// 2, 3, Start is 2 as well (it pauses and resumes), the shoulder buttons 6 and 7; -1 for the rest.
int controller_button_number(SDL_GameControllerButton button);

// Reads gamecontrollerdb.txt from each folder that has one, in order, so that a later folder's
// mapping of a device wins. Returns how many mappings were read.
int add_mapping_files(const std::vector<std::filesystem::path> &folders);

// Every pad plugged in, opened when added and closed by its instance id when removed. The first one
// plugged in is port 0 until it is pulled out; then the next one still plugged in takes its place.
// Needs SDL's game-controller subsystem.
class pads {
  public:
    pads();
    pads(const pads &) = delete;
    pads &operator=(const pads &) = delete;
    ~pads();

    // Opens the pads already plugged in; returns how many are open.
    int open_present();
    // Takes in a device or pad event (other events are left alone).
    void take(const SDL_Event &e);
    // Closes every pad, letting go of what port 0 held.
    void close_all();

    int count() const { return static_cast<int>(open_.size()); }
    std::optional<SDL_JoystickID> port0() const;
    // True when port 0 is read through a controller mapping.
    bool port0_mapped() const;

  private:
    struct pad;
    void add(int device_index);
    void remove(SDL_JoystickID id);
    void take_port0(pad &p);
    void release_port0();
    void controller_button(SDL_GameControllerButton button, bool down);
    void controller_axis(SDL_GameControllerAxis axis, Sint16 value);
    void feed_axes();
    pad *find(SDL_JoystickID id);

    std::vector<std::unique_ptr<pad>> open_;  // in the order they were plugged in
    pad *port0_ = nullptr;
    // Port 0's state as read through its mapping.
    std::bitset<SDL_CONTROLLER_BUTTON_MAX> held_;
    float stick_x_ = 0;
    float stick_y_ = 0;
    std::bitset<32> raw_held_;  // port 0's buttons when it is a raw joystick
};

}  // namespace platform::sdl
