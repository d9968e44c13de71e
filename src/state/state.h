// The program-wide state every part of the game reads: which screen shows, which mini game is chosen,
// and the joystick buttons the game gives a meaning to.
#pragma once

#include <cstdint>

// The screens, as game_state holds them; start-up runs before any of them (game_state 0).
constexpr std::int32_t screen_play = 2;
constexpr std::int32_t screen_pause = 3;
constexpr std::int32_t screen_title = 4;
constexpr std::int32_t screen_game_over = 5;

// The mini games, as mini_game holds them; each indexes its own player in players.
constexpr std::int32_t mini_saltburst = 0;   // turn the cursor's item to the bubble's angle
constexpr std::int32_t mini_dizzyburst = 1;  // the cursor takes the angle by itself; faster bubbles
constexpr std::int32_t mini_bladeburst = 2;  // thrust a sword at rows of spinning bubbles
constexpr int mini_game_count = 3;

// Joystick buttons (port 0) and what the game does with them.
constexpr int joy_button_fire = 0;            // a click in the menus, a thrust, a turn to the left
constexpr int joy_button_turn = 1;            // a turn to the right
constexpr int joy_button_pause = 2;           // pauses play and resumes it from the pause menu
constexpr int joy_button_left_shoulder = 6;   // a turn to the left
constexpr int joy_button_right_shoulder = 7;  // a turn to the right

extern std::int32_t game_state;
extern std::int32_t mini_game;
extern std::int32_t over_delay;  // frames of the game-over screen before it takes a click

// Puts the screen, the mini game and the game-over delay back at the values a new process starts with.
void reset_state_globals();
