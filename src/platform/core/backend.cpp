// The active backend, the window and system operations that go straight to it, and the test logs.
#include <utility>

#include "platform/core/core.h"

namespace platform {
namespace {

// Stands in until a backend is installed, so that nothing crashes before start-up has chosen one.
class null_backend final : public backend {
  public:
    void set_title(std::string_view) override {}
    bool open_display(int, int, bool) override { return true; }
    void present(const frame_buffer &) override { clock_ += 16; }
    bool window_inactive() override { return false; }
    bool close_requested() override { return false; }
    std::int64_t millisecs() override { return clock_; }
    void delay(int milliseconds) override { clock_ += milliseconds; }
    void warp_pointer(int, int) override {}
    void hide_pointer() override {}
    int joy_count() override { return 0; }
    void end_program() override {}

  private:
    std::int64_t clock_ = 0;
};

// A function-local static, so the null backend is in place on first use, before anything installs
// one.
std::unique_ptr<backend> &installed() {
    static std::unique_ptr<backend> b = std::make_unique<null_backend>();
    return b;
}

bool logging_on = false;
bool presents_skipped_now = false;

}  // namespace

void skip_presents(bool skip) { presents_skipped_now = skip; }
bool presents_skipped() { return presents_skipped_now; }

void install_backend(std::unique_ptr<backend> b) {
    // Installing null puts the null backend back, so active_backend never dereferences an empty
    // pointer.
    installed() = b ? std::move(b) : std::make_unique<null_backend>();
}

backend &active_backend() { return *installed(); }

// Logging stays as it was set; only the logs' contents are emptied.
void reset_core() {
    reset_embedded();
    reset_draw();
    reset_audio();
    reset_input();
    reset_files();
    presents_skipped_now = false;
    draw_log().clear();
    audio_log().clear();
}

void set_logging(bool on) { logging_on = on; }
bool logging() { return logging_on; }

std::vector<draw_record> &draw_log() {
    static std::vector<draw_record> log;
    return log;
}

std::vector<audio_record> &audio_log() {
    static std::vector<audio_record> log;
    return log;
}

}  // namespace platform

using platform::active_backend;

void set_window_title(std::string_view title) { active_backend().set_title(title); }

void open_display(int width, int height, int depth, int /*hertz*/, int /*flags*/) {
    // Any nonzero depth asks for fullscreen; the hertz and flags are not passed on.
    active_backend().open_display(width, height, depth != 0);
}

void present_frame() {
    // The tape is told of each present even while presents are skipped, so its frame count
    // advances once per call either way.
    platform::tape_frame_begins();
    if (!platform::presents_skipped()) active_backend().present(platform::shown_frame());
    platform::tape_frame_presented();
}

bool window_inactive() {
    // While a tape plays, the recorded answer stands and the backend is not asked; otherwise the
    // live answer is handed to the tape.
    if (const std::optional<bool> taped = platform::tape_window_inactive()) return *taped;
    const bool inactive = active_backend().window_inactive();
    platform::tape_window_answers(inactive, false);
    return inactive;
}

bool close_requested() {
    if (const std::optional<bool> taped = platform::tape_close_requested()) return *taped;
    const bool close = active_backend().close_requested();
    platform::tape_window_answers(false, close);
    return close;
}

// The backend's 64-bit clock is narrowed to int for the game.
int millisecs() { return static_cast<int>(active_backend().millisecs()); }

void delay(int milliseconds) {
    // Zero or negative waits never reach the backend, so the null backend's clock never runs
    // backwards.
    if (milliseconds > 0) active_backend().delay(milliseconds);
}

void end_program() { active_backend().end_program(); }

void hide_mouse() { active_backend().hide_pointer(); }

int joy_count() { return active_backend().joy_count(); }
