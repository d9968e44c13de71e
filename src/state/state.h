// The program-wide state every part of the game reads: which screen shows, which mini game is chosen,
// and the joystick buttons the game gives a meaning to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// The screen's horizontal centre: a centred text of width w is drawn at screen_centre_x - w / 2.
constexpr int screen_centre_x = platform::screen_width / 2;

// Degrees in a full turn: random angles are drawn from [0, full_turn).
constexpr float full_turn = 360.0f;

// The screens, as game_state holds them (the printed state shows the numbers); start-up runs before any
// of them.
enum class screen : std::int32_t { start_up = 0, play = 2, pause = 3, title = 4, game_over = 5 };

// The mini games, as mini_game holds them (the printed state shows the numbers); each has its own player
// in players and its own row of rules.
enum class mini : std::int32_t {
    saltburst = 0,   // turn the cursor's item to the bubble's angle
    dizzyburst = 1,  // the cursor takes the angle by itself; faster bubbles
    bladeburst = 2,  // thrust a sword at rows of spinning bubbles
};
constexpr int mini_game_count = 3;

// One value for each mini game, indexed by the mini game (or by its number).
template <class T>
struct per_mini_game : std::array<T, mini_game_count> {
    using std::array<T, mini_game_count>::operator[];
    constexpr T &operator[](mini m) { return (*this)[static_cast<std::size_t>(m)]; }
    constexpr const T &operator[](mini m) const { return (*this)[static_cast<std::size_t>(m)]; }
};

// The mini game after this one in the menu's cycle, the first after the last.
constexpr mini next_mini_game(mini m) {
    const std::int32_t next = static_cast<std::int32_t>(m) + 1;
    return next >= mini_game_count ? mini::saltburst : static_cast<mini>(next);
}

// Joystick buttons (port 0) and what the game does with them.
constexpr int joy_button_fire = 0;            // a click in the menus, a thrust, a turn to the left
constexpr int joy_button_turn = 1;            // a turn to the right
constexpr int joy_button_pause = 2;           // pauses play and resumes it from the pause menu
constexpr int joy_button_left_shoulder = 6;   // a turn to the left
constexpr int joy_button_right_shoulder = 7;  // a turn to the right

extern screen game_state;
extern mini mini_game;
extern std::int32_t over_delay;  // frames of the game-over screen before it takes a click

// Puts the screen, the mini game and the game-over delay back at the values a new process starts with.
void reset_state_globals();
