// The screen, the chosen mini game and the game-over delay.
#include "state/state.h"

screen game_state = screen::start_up;
mini mini_game = mini::saltburst;
std::int32_t over_delay = 0;

void reset_state_globals() {
    game_state = screen::start_up;
    mini_game = mini::saltburst;
    over_delay = 0;
}
