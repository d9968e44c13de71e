// The screen, the chosen mini game and the game-over delay.
#include "state/state.h"

std::int32_t game_state = 0;
std::int32_t mini_game = 0;
std::int32_t over_delay = 0;

void reset_state_globals() {
    game_state = 0;
    mini_game = mini_saltburst;
    over_delay = 0;
}
