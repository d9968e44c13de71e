// The best score of each mini game: when it is raised, and how it is kept between runs.
//
// The best is raised to the score, never lowered, at these moments and no others:
//   - every play frame, once the bubbles, the cursor and the effects have scored (play_update); the first
//     raise of a game shows "New Best Score!";
//   - the play frame that ends a game, after that frame's round bonus (play_update), since no play frame
//     follows it;
//   - a paused game left through "Quit This Game" (the menu), which keeps the points of its last frame;
//   - the orderly end of the program (shutdown), for points earned in the very last frame, and a browser's
//     page hidden or closed (keep_best_scores), which may never run another frame.
// The file "data\hiscore.dat" holds three little-endian 32-bit integers, one per mini game. It is read at
// start-up (a missing, short or unreadable file starts every best at 0) and written whole at the end of
// every game (the game-over screen opens, or a paused game is left), at the orderly end of the program and
// when a browser's page is hidden or closed, so a best once won is not lost to a crash or a kill later in
// the run.
#include "play/play.h"

namespace {
constexpr const char *hiscore_path = "data\\hiscore.dat";
constexpr int hiscore_bytes = 12;
}  // namespace

bool raise_best_score(player_tag &p) {
    if (p.score <= p.best_score) return false;
    p.best_score = p.score;
    return true;
}

int hiscore_file(int save) {
    if (save == 0) {
        for (player_tag &p : players) p.best_score = 0;
        if (file_type(hiscore_path) != 1 || file_size(hiscore_path) < hiscore_bytes) return 0;
        const stream in = read_file(hiscore_path);
        if (in.id == 0) return 0;
        for (player_tag &p : players) p.best_score = read_int(in);
        close_file(in);
        return 0;
    }
    // The file layer writes beside the old file and renames over it only once all is written.
    const stream out = write_file(hiscore_path);
    for (const player_tag &p : players) write_int(out, p.best_score);
    close_file(out);
    return 0;
}

void keep_best_scores() {
    for (player_tag &p : players) raise_best_score(p);
    hiscore_file(1);
}
