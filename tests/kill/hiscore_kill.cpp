// saltburst-kill-test: kills a process at random moments while it writes the best scores, again and
// again, and checks after every kill that the file holds the old or the new twelve bytes, whole, and
// that what a killed write left behind never confuses the next run.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "game.h"

namespace fs = std::filesystem;

namespace {

// Generation g of the best scores: g, g + 1, g + 2 in the three mini games.
void hold_generation(std::int32_t g) {
    for (int i = 0; i < 3; ++i) players[static_cast<std::size_t>(i)].best_score = g + i;
}

// The generation the file holds: -1 when missing, -2 when it is not a whole generation.
std::int32_t generation_on_disk() {
    std::ifstream in("data/hiscore.dat", std::ios::binary);
    if (!in) return -1;
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (b.size() != 12) return -2;
    std::int32_t v[3];
    for (int i = 0; i < 3; ++i)
        v[i] = static_cast<std::int32_t>(b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 |
                                         static_cast<std::uint32_t>(b[4 * i + 3]) << 24);
    return v[1] == v[0] + 1 && v[2] == v[0] + 2 ? v[0] : -2;
}

// The writer: reads the best scores as the game does at start-up, then writes the next generation
// over and over, reporting each one that has landed. Exits 3 when what it read is not what the last
// run left.
[[noreturn]] void writer(int report, std::int32_t at_least) {
    hiscore_file(0);
    std::int32_t g = players[0].best_score;
    if (g < at_least || players[1].best_score != g + 1 || players[2].best_score != g + 2) std::_Exit(3);
    for (;;) {
        hold_generation(++g);
        hiscore_file(1);
        if (::write(report, &g, sizeof g) != sizeof g) std::_Exit(4);
    }
}

}  // namespace

int main(int argc, char **argv) {
    const int kills = argc > 1 ? std::atoi(argv[1]) : 100;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1;
    std::string templ = (fs::temp_directory_path() / "saltburst-kill-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) return 2;
    const fs::path dir = templ;
    fs::create_directory(dir / "data");
    fs::current_path(dir);
    std::signal(SIGPIPE, SIG_IGN);

    // A first generation, written by a whole run.
    hold_generation(0);
    hiscore_file(1);
    std::mt19937 rng(seed);
    std::int32_t landed = 0;  // the last generation known to have landed
    int temp_left = 0, failures = 0;
    for (int k = 0; k < kills && failures == 0; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) return 2;
        const pid_t child = ::fork();
        if (child < 0) return 2;
        if (child == 0) {
            ::close(fds[0]);
            writer(fds[1], landed);
        }
        ::close(fds[1]);
        // Let a few writes land, then kill at a point of the next one that only the moment decides.
        const int reports = std::uniform_int_distribution<int>(1, 4)(rng);
        std::int32_t g = 0;
        for (int r = 0; r < reports && ::read(fds[0], &g, sizeof g) == sizeof g; ++r) landed = g;
        volatile unsigned spin = std::uniform_int_distribution<unsigned>(0, 400000)(rng);
        while (spin > 0) spin = spin - 1;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(fds[0], &g, sizeof g) == sizeof g) landed = g;
        ::close(fds[0]);

        const std::int32_t on_disk = generation_on_disk();
        temp_left += fs::exists("data/hiscore.dat.tmp");
        if (!WIFSIGNALED(status)) {
            std::printf(
                "kill %d: the writer ended by itself (status %d): it read something else than was left\n", k,
                status);
            ++failures;
        } else if (on_disk != landed && on_disk != landed + 1) {
            std::printf("kill %d: the file holds %s, not generation %d or %d\n", k,
                        on_disk == -1   ? "nothing"
                        : on_disk == -2 ? "torn bytes"
                                        : std::to_string(on_disk).c_str(),
                        landed, landed + 1);
            ++failures;
        }
        landed = std::max(landed, on_disk);
    }

    // A last run that ends normally: it reads what the kills left and its write lands.
    if (failures == 0) {
        hiscore_file(0);
        const std::int32_t g = players[0].best_score;
        hold_generation(g + 1);
        hiscore_file(1);
        if (generation_on_disk() != g + 1 || fs::exists("data/hiscore.dat.tmp")) {
            std::printf("the write after the kills did not land cleanly\n");
            ++failures;
        }
    }
    std::printf(
        "kill test: %d kills while writing the best scores, %d of them inside a write (a temporary file "
        "left), %d generations written, %s\n",
        kills, temp_left, landed, failures == 0 ? "the file always whole" : "FAILED");
    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(dir, ec);
    return failures == 0 ? 0 : 1;
}
