// The life of the program: start-up, the frame loop and shutdown, and the screens that are not play.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "assets/assets.h"
#include "feedback/feedback.h"
#include "play/play.h"
#include "state/state.h"

// The menu's rows, as menu_labels names them.
constexpr int menu_rows = 6;

// What ended the frame loop, as exit_cause holds it.
constexpr std::int32_t exit_none = 0;
constexpr std::int32_t exit_escape = 1;
constexpr std::int32_t exit_quit_row = 2;
constexpr std::int32_t exit_close = 3;

extern std::int32_t quit_requested;
extern std::int32_t exit_cause;
extern std::int32_t close_waiting;  // a close request taken by the splash, for the frame loop to act on
extern std::array<std::string, volume_top_step + 1> volume_labels;
extern std::array<std::string, menu_rows> menu_labels;

// Puts every global of the game, in every part, back at the value a new process starts with. Start-up
// calls it first, so a second boot in one process starts exactly as the first did.
void reset_game_globals();

// The main routine, in steps that tests, tools and a browser's frame callback can drive one frame at a time:
// startup() is startup_before_splash(), logo_splash() and startup_after_splash().
void startup();
void startup_before_splash();
void startup_after_splash();
bool run_frame();  // one pass of the frame loop; false once its exit test holds
void shutdown();
int game_main();  // startup, the loop, shutdown, end_program

// The splash's own loop, also in steps: splash_frame() shows one frame and says whether another follows.
int logo_splash();
void splash_begin();
bool splash_frame();
void splash_end();

int draw_background();
int nudge_pointer();
int menu_screen();
int pause_screen();
int draw_footer();
int game_over_screen();

// What the shell's screens share.
// The menu's rows: the first at this y, the next ones this far apart.
constexpr int menu_first_row_y = 250;
constexpr int menu_row_height = 25;
// Every change into a menu screen puts the pointer on its first row.
void enter_menu(screen menu);
// The music on the way back to the title menu: start-up keeps the splash's intro playing, the game-over
// screen starts it (the music stopped when the game ended), a game left through the menu switches to it.
enum class title_music { keep, start_intro, switch_to_intro };
void return_to_title(title_music music);
// A click in a menu: the left button (the right one too where asked), else joystick button 0; each query
// takes the presses it reads, in that order, stopping at the first that has one.
bool clicked(bool right_button_too);
// Nothing is updated or drawn while the window is inactive; only the music waits with it.
void wait_while_inactive();
