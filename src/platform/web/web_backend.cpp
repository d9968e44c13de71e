// The browser backend: the picture drawn at the canvas's device pixels, by the software rasterizer
// (handed to the page: WebGL or a 2D canvas) or by the GL renderer on WebGL 2, whichever drew a busy
// sample frame faster at start-up; frames paced by requestAnimationFrame, DOM, touch and Gamepad input,
// the mixer fed to Web Audio at the device's rate, and the best-score file kept in the browser's
// storage. The JavaScript half lives in web_pre.js and web_draw.js.
#include "platform/web/web_backend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/raster_bands.h"
#include "platform/core/renderer.h"
#include "platform/core/sample_frame.h"
#include "platform/gl/gl_renderer.h"

// --- the page's side (web_pre.js, through web_library.js); each call returns at once unless it says it waits
extern "C" {
void sb_set_title(const char *title);
void sb_present(const void *pixels, int width, int height);  // pixels null: drawn on the canvas already
void sb_show(const void *pixels, int width, int height);     // puts a picture on the canvas, nothing more
double sb_picture_scale();  // the picture's place on the canvas: device pixels per pixel of the game
void sb_place(int width, int height, int *out);  // a picture of that size on the canvas: x, y, w, h, canvas h
void sb_copies_wanted(int times);                // the pictures' copies to fetch after the first frame
// How the game draws: the way, the scale it draws at and the canvas's, and each way's time at the canvas's.
void sb_drawing(const char *way, double scale, double full_scale, double software_ms, double webgl_ms);
int sb_gl_lost();             // 1 once the browser took the WebGL context away
int sb_next_event(int *out);  // fills kind, a, b (value x 1e6 for axes); 0 when none is left
int sb_hidden();
int sb_gamepads();
double sb_now();
int sb_audio_rate();
int sb_audio_wanted();  // frames the audio queue lacks to hold its target
void sb_audio_push(const float *stereo, int frames);
void sb_sync_saves();
void sb_keep_replays();
void sb_show_end();
int sb_tick(double time);  // paces a stepped frame: 1 when this animation frame is the game's
void sb_tick_done();
void sb_set_stepped();
int sb_music_ready(const char *name);  // 1 once the page has the track's file; else it says it is loading
}

// Waits for the next frame's turn: the next animation frame at or after its due time (a 60 Hz pace on
// any display), never making up for frames missed; a hidden tab gets no animation frames at all.
EM_ASYNC_JS(void, sb_wait_frame, (), { await Module.sbWaitFrame(); });
// Waits until the tab is shown again, or a short while, whichever comes first.
EM_ASYNC_JS(void, sb_wait_visible, (), { await Module.sbWaitVisible(); });
// Waits until the page has the play track's file.
EM_ASYNC_JS(void, sb_wait_play_track, (), { await Module.sbFetchMusic('play'); });

// The pictures' copies the page fetched are in the file system: the pictures are made again from them.
// The pictures are made again a step a frame (see present()), so that none is held up long.
extern "C" EMSCRIPTEN_KEEPALIVE void sb_copies_arrived() { platform::scaled_copies_readable(); }

// What the game's input holds now, for the page's tests: 0 the pointer's x, 1 its y, 2 and 3 joystick
// port 0's axes (x 1000), 4 + b whether its button b is held.
extern "C" EMSCRIPTEN_KEEPALIVE int sb_input_probe(int what) {
    switch (what) {
        case 0:
            return mouse_x();
        case 1:
            return mouse_y();
        case 2:
            return static_cast<int>(joy_x(0) * 1000.0f);
        case 3:
            return static_cast<int>(joy_y(0) * 1000.0f);
        default:
            return joy_down(what - 4, 0) ? 1 : 0;
    }
}

namespace platform {
namespace {

enum event_kind {
    ev_key = 1,
    ev_button = 2,
    ev_move = 3,
    ev_joy_button = 4,
    ev_joy_axis = 5,
    ev_close = 6,
    ev_joy_gone = 7
};

constexpr int joy_buttons = 32;  // the joystick buttons the game's input counts

// The time a way of drawing may take for the sample frame (a busy moment of play) and keep 60 frames a
// second, with room for the game's own work and the browser's.
constexpr double frame_budget_ms = 14;

// Milliseconds a way of drawing takes for the sample frame, drawn and shown (the median of a few frames
// after two that warm it up; fewer once a quarter of a second is spent): the page's only clock is its wall
// clock, and what it waits for to keep 60 frames a second.
double sample_ms(double scale, const std::function<void()> &show) {
    const sample_frame scene(scale);
    std::vector<double> times;
    double spent = 0;
    for (int k = 0; k < 10 && (times.size() < 3 || spent < 250); ++k) {
        const double t0 = sb_now();
        scene.draw(k);
        show();
        if (k < 2) continue;
        times.push_back(sb_now() - t0);
        spent += times.back();
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? 0 : times[times.size() / 2];
}

class web final : public backend {
  public:
    explicit web(bool stepped) : stepped_(stepped) {}
    ~web() override {
        if (gl_ && &active_renderer() == gl_.get()) use_renderer(nullptr);
    }

    // What delay() asked for in the stepped loop, which cannot block: the driver waits it out.
    double owed_ms() const { return owed_ms_; }
    void clear_owed() { owed_ms_ = 0; }

    void set_title(std::string_view title) override { sb_set_title(std::string(title).c_str()); }
    // The drawing scale from the picture's place on the canvas (at most 4: the largest copies), and the
    // way of drawing. The pictures' copies for that scale come after the first frame.
    bool open_display(int, int, bool) override {
        const double scale = choose_renderer(std::clamp(sb_picture_scale(), 1.0, 4.0));
        if (scale > 1) {
            await_scaled_copies();
            sb_copies_wanted(scale <= 2 ? 2 : 4);
        }
        return true;
    }

    void present(const frame_buffer &frame) override {
        if (gl_ && &active_renderer() == gl_.get() && sb_gl_lost()) {
            // The browser took the context away (a phone's page in the background): the software
            // rasterizer draws from here on, through the page's own presenter.
            use_renderer(nullptr);
            gl_.reset();
        }
        if (gl_ && &active_renderer() == gl_.get()) {
            std::array<int, 5> at{};
            sb_place(frame.width, frame.height, at.data());
            gl_->present(at[4], at[0], at[1], at[2], at[3]);
            sb_present(nullptr, frame.width, frame.height);
        } else {
            sb_present(frame.pixels.data(), frame.width, frame.height);
        }
        // Once the pictures' copies are here: one picture made again from them a frame.
        remake_step();
        if (!stepped_) sb_wait_frame();
        feed_audio();
        take_events();
        sb_sync_saves();
    }

    // Tops the page's audio queue up with the mix at the device's rate.
    void feed_audio() {
        const int rate = sb_audio_rate();
        const int wanted = sb_audio_wanted();
        if (rate <= 0 || wanted <= 0) return;
        samples_.resize(2 * static_cast<std::size_t>(wanted));
        mix_audio_at(samples_.data(), wanted, rate);
        sb_audio_push(samples_.data(), wanted);
    }

    bool window_inactive() override {
        take_events();
        // The stepped loop gets no frames while the tab is hidden, and the page holds the sound.
        if (stepped_) return false;
        if (!sb_hidden()) return false;
        sb_wait_visible();
        take_events();
        return sb_hidden() != 0;
    }

    // Feeds the game's input with what the page has queued since it was last asked.
    void take_events() {
        std::array<int, 3> e{};
        while (sb_next_event(e.data()) != 0) {
            switch (e[0]) {
                case ev_key:
                    input_key(e[1], e[2] != 0);
                    break;
                case ev_button:
                    input_mouse_button(e[1], e[2] != 0);
                    break;
                case ev_move:
                    input_mouse_position(e[1], e[2]);
                    break;
                case ev_joy_button:
                    input_joy_button(e[1], e[2] != 0);
                    break;
                case ev_joy_axis:
                    input_joy_axis(e[1], static_cast<float>(e[2]) / 1e6f);
                    break;
                case ev_joy_gone:
                    input_joy_gone();
                    break;
                case ev_close:
                    close_ = true;
                    break;
                default:
                    break;
            }
        }
    }

    void discard_presses() {
        take_events();
        flush_keys();
        flush_mouse();
        for (int b = 0; b < joy_buttons; ++b) joy_hit(b, 0);
    }

    bool close_requested() override { return std::exchange(close_, false); }
    std::int64_t millisecs() override { return static_cast<std::int64_t>(sb_now()); }
    void delay(int milliseconds) override {
        if (stepped_)
            owed_ms_ += milliseconds;
        else
            emscripten_sleep(static_cast<unsigned>(milliseconds));
    }
    void warp_pointer(int, int) override {}  // a page may not move the pointer; the game's copy moves
    void hide_pointer() override {}          // the page hides it over the canvas
    int joy_count() override { return sb_gamepads(); }

    void end_program() override {
        sb_sync_saves();
        sb_show_end();
        if (!stepped_) emscripten_force_exit(0);
    }

  private:
    // The software rasterizer, or the GL renderer on a WebGL 2 context of the page's canvas: each draws
    // the sample frame at the scale and shows it. The one that keeps to a frame's time is kept, the
    // faster where both do; where neither does, the software rasterizer at the largest scale that does
    // (its picture stretched into place), as on the desktop. Said on the page's console. Returns the
    // drawing scale.
    double choose_renderer(double scale) {
        EmscriptenWebGLContextAttributes attributes;
        emscripten_webgl_init_context_attributes(&attributes);
        attributes.majorVersion = 2;
        attributes.alpha = EM_FALSE;
        attributes.depth = EM_FALSE;
        attributes.stencil = EM_FALSE;
        attributes.antialias = EM_FALSE;
        attributes.preserveDrawingBuffer = EM_FALSE;
        const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
            emscripten_webgl_create_context("#screen", &attributes);
        const auto show_software = [] {
            const frame_buffer &frame = back_buffer();
            sb_show(frame.pixels.data(), frame.width, frame.height);
        };
        double software = sample_ms(scale, show_software);
        double webgl = 0;
        std::string error;
        if (context > 0 && emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS)
            gl_ = gl::gl_renderer::create(nullptr, error);
        if (gl_) {
            use_renderer(gl_.get());
            webgl = sample_ms(scale, [&] {
                std::array<int, 5> at{};
                const frame_buffer &frame = shown_frame();
                sb_place(frame.width, frame.height, at.data());
                gl_->present(at[4], at[0], at[1], at[2], at[3]);
                // A pixel read back waits for the GPU to finish the frame (WebGL's finish does not).
                std::uint32_t pixel = 0;
                gl_->read(0, 0, 1, 1, &pixel);
            });
            const bool gl_keeps = webgl <= frame_budget_ms;
            if (!gl_keeps || (software <= frame_budget_ms && software < webgl)) {
                use_renderer(nullptr);
                gl_.reset();
            }
        }
        const double full_scale = scale, at_full = software;
        for (int tries = 0; !gl_ && software > frame_budget_ms && scale > 1 && tries < 3; ++tries) {
            const double guess = scale * std::sqrt(frame_budget_ms / software) * 0.95;
            scale = std::max(1.0, std::min(scale - 0.125, std::floor(guess * 8) / 8));
            software = sample_ms(scale, show_software);
        }
        set_draw_scale(scale);
        sb_drawing(gl_ ? "webgl2" : "software", scale, full_scale, at_full, webgl);
        return scale;
    }

    std::unique_ptr<gl::gl_renderer> gl_;  // while it draws

    bool stepped_ = false;
    double owed_ms_ = 0;
    bool close_ = false;
    std::vector<float> samples_;
};

web *installed_web = nullptr;

}  // namespace

void install_web_backend(bool stepped) {
    // Without threads in the page, draws stay on the game's thread.
    set_raster_threads(1);
    auto b = std::make_unique<web>(stepped);
    installed_web = b.get();
    if (stepped) sb_set_stepped();
    install_backend(std::move(b));
}

bool frame_due(double time) {
    if (sb_tick(time) == 0) return false;
    // The page's events arrive between animation frames, never during one: taken in now, the frame
    // about to run sees them, as a desktop frame sees what its present took in after the wait.
    if (installed_web != nullptr) installed_web->take_events();
    return true;
}

void frame_done() { sb_tick_done(); }

void top_up_audio() {
    if (installed_web != nullptr) installed_web->feed_audio();
}

bool play_track_ready() { return sb_music_ready("play") != 0; }

void wait_for_play_track() { sb_wait_play_track(); }

void discard_presses() {
    if (installed_web != nullptr) installed_web->discard_presses();
}

void sync_saves() { sb_sync_saves(); }

void keep_replays() { sb_keep_replays(); }

double take_owed_delay_ms() {
    if (installed_web == nullptr) return 0;
    const double owed = installed_web->owed_ms();
    installed_web->clear_owed();
    return owed;
}

}  // namespace platform
