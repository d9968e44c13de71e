// Booting: start-up resets every global of the game, so a second boot in one process starts exactly as
// the first did, whatever the first left behind.
#include <set>

#include "harness.h"
#include "platform/core/image.h"
#include "replay/state_line.h"

namespace {

// The state a boot starts play from: the line after start-up, and the line after a stretch of
// "Bladeburst!" played with thrusts, which draws on the random numbers, the lists and the banner.
std::vector<std::string> boot_and_play() {
    game g;
    replay::state_printer printer;
    std::vector<std::string> lines = {printer.line(0, true)};
    g.start_play(mini::bladeburst);
    for (int frame = 1; frame <= 600; ++frame) {
        if (frame % 7 == 0) g.backend().click(mouse_left);
        g.backend().move(120 + (frame * 13) % 400, 100 + (frame * 7) % 300);
        g.frame();
    }
    lines.push_back(printer.line(600, true));
    return lines;
}

}  // namespace

TEST(boot, a_second_boot_in_one_process_starts_from_the_first_boots_state) {
    const std::vector<std::string> first = boot_and_play();

    // Leave every kind of state behind: a game over with its delay running, a chain, a freeze, a banner,
    // changed volumes and another mini game chosen, a quit and a close waiting.
    game_state = screen::game_over;
    over_delay = 200;
    mini_game = mini::dizzyburst;
    chain_kind = item_parrot;
    chain_count = 4;
    freeze_timer = 50;
    keg_blast = 1;
    lost_kinds = {item_captain, item_crewman, item_parrot};
    message.new_msg("left behind", cue::silent);
    music_step = 3;
    sfx_volume = 0.25f;
    quit_requested = 1;
    close_waiting = 1;
    exit_cause = exit_close;
    for (player_tag &p : players) p.best_score = 999;

    const std::vector<std::string> second = boot_and_play();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "state line " << i;
    EXPECT_EQ(quit_requested, 0);
    EXPECT_EQ(exit_cause, exit_none);
}

TEST(boot, a_close_request_during_the_splash_ends_it_and_then_the_program) {
    // The splash takes the request and ends at once; the frame loop's first frame then ends the program.
    testing_support::work_dir dir;
    platform::headless &h = testing_support::boot_here(
        [](platform::headless &b) { b.schedule(10, {platform::input_event::kind::close}); });
    EXPECT_EQ(h.frames(), 10);
    EXPECT_FALSE(run_frame());
    EXPECT_EQ(exit_cause, exit_close);
    EXPECT_EQ(h.frames(), 11);
}

TEST(boot, start_up_keeps_only_the_pictures_the_game_draws_again) {
    // The sheet is cut and the logo shown once: both are let go, and only the game's own pictures stay.
    game g(game::options{.skip_splash = false});
    while (game_state != screen::title) g.frame();
    const std::set<std::int32_t> drawn_again = {sword_image.id, blast_image.id, pause_image.id,
                                                sprites.id,     title_image.id, background_image.id,
                                                menu_image.id};
    std::set<std::int32_t> kept;
    for (std::int32_t id = 1; id < 64; ++id)
        if (platform::find_image(id)) kept.insert(id);
    EXPECT_EQ(kept, drawn_again);
}
