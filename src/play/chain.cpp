// The catch chain: pops of one kind in a row build it; the first pop of another kind breaks it, and a
// broken chain of two or more is paid with a banner message: chain_count x the kind's chain_value, under
// its chain_label (its row in assets/items.h), with snd_bonus, not multiplied by the round. A keg pays the
// chain but keeps it; a stopwatch leaves it alone.
#include <string>

#include "play/play.h"

int award_chain_bonus() {
    const item_kind_info &kind = item_info(chain_kind);
    if (!kind.chains) return 0;  // kegs, stopwatches and "no chain" never pay

    const std::int32_t value = chain_count * kind.chain_value;
    message.new_msg(std::to_string(chain_count) + kind.chain_label + std::to_string(value), cue::bonus);
    players[mini_game].score += value;
    return 0;
}

int chain_pop(std::int32_t kind) {
    const bool chains = item_info(kind).chains;
    if (kind == chain_kind && chains) {
        play_sfx(snd_select);
        chain_count += 1;
        return 0;
    }
    // A stopwatch leaves the chain alone; a keg pays it out but keeps it, so its blast can find the kind.
    if (chain_count >= 2 && kind != item_stopwatch) award_chain_bonus();
    if (chains) {
        chain_kind = kind;
        chain_count = 1;
    }
    return 0;
}
