// The desktop backend: an SDL window shown full-screen or in a window, letterboxed (drawn with GL where
// it can be had), its events, the frame pacing, the pads, the audio device, and where files are kept.
#include "platform/sdl/sdl_backend.h"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if !defined(_WIN32)
#include <pwd.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/core.h"
#include "platform/core/file_place.h"
#include "platform/core/host_files.h"
#include "platform/core/raster_bands.h"
#include "platform/core/renderer.h"
#include "platform/sdl/sdl_choice.h"
#include "platform/sdl/sdl_gl.h"
#include "platform/sdl/sdl_identity.h"
#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_pacing.h"
#include "platform/sdl/sdl_pads.h"
#include "platform/sdl/sdl_present.h"
#include "platform/sdl/sdl_signals.h"
#include "platform/sdl/sdl_windows.h"
#include "platform/sdl/sdl_x11.h"

namespace platform {
namespace {

using sdl::pacing_clock;

struct window_deleter {
    void operator()(SDL_Window *w) const { SDL_DestroyWindow(w); }
};

// One SDL subsystem, started for as long as this lives.
class subsystem {
  public:
    subsystem() = default;
    explicit subsystem(Uint32 flags) : flags_(SDL_InitSubSystem(flags) == 0 ? flags : 0) {}
    subsystem(subsystem &&other) noexcept : flags_(std::exchange(other.flags_, 0)) {}
    subsystem &operator=(subsystem &&other) noexcept {
        if (this != &other) {
            stop();
            flags_ = std::exchange(other.flags_, 0);
        }
        return *this;
    }
    ~subsystem() { stop(); }
    explicit operator bool() const { return flags_ != 0; }

  private:
    void stop() {
        if (flags_ != 0) SDL_QuitSubSystem(std::exchange(flags_, 0));
    }
    Uint32 flags_ = 0;
};

// The default audio device, playing whatever the core's mixer makes.
class audio_device {
  public:
    audio_device() = default;
    audio_device(const audio_device &) = delete;
    audio_device &operator=(const audio_device &) = delete;
    ~audio_device() { close(); }

    void open() {
        subsystem_ = subsystem(SDL_INIT_AUDIO);
        if (!subsystem_) {
            std::fprintf(stderr, "saltburst: no sound: %s\n", SDL_GetError());
            return;
        }
        SDL_AudioSpec want{};
        want.freq = mix_rate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = [](void *, Uint8 *stream, int bytes) {
            mix_audio(reinterpret_cast<float *>(stream), bytes / static_cast<int>(2 * sizeof(float)));
        };
        SDL_AudioSpec have{};
        // No changes allowed: SDL converts to whatever the device really plays.
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id_ == 0) {
            std::fprintf(stderr, "saltburst: no sound: %s\n", SDL_GetError());
            subsystem_ = subsystem();
            return;
        }
        SDL_PauseAudioDevice(id_, 0);
    }

    void close() {
        if (id_ != 0) SDL_CloseAudioDevice(std::exchange(id_, 0));
        subsystem_ = subsystem();
    }

  private:
    subsystem subsystem_;
    SDL_AudioDeviceID id_ = 0;
};

// The video drivers that show a window to someone. SDL falls back to drawing off screen when there
// is no display, which would leave the game running unseen; a driver named in SDL_VIDEODRIVER still
// wins over this list.
std::string visible_video_drivers() {
    // Wayland cannot connect without its runtime folder; trying it then only prints a complaint.
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    const bool wayland_reachable =
        (runtime != nullptr && *runtime != 0) || (wayland != nullptr && *wayland == '/');
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
        if (name == "wayland" && !wayland_reachable) continue;
        if (!list.empty()) list += ',';
        list += name;
    }
    return list;
}

[[noreturn]] void no_display() {
    std::fprintf(stderr, "saltburst: no display could be opened: %s\n", SDL_GetError());
    std::exit(1);
}

class sdl_backend final : public backend {
  public:
    ~sdl_backend() override { release(); }

    void set_title(std::string_view title) override {
        title_ = title;
        if (window_) SDL_SetWindowTitle(window_.get(), title_.c_str());
    }

    bool open_display(int width, int height, bool fullscreen) override;
    void present(const frame_buffer &frame) override;
    bool window_inactive() override;
    // Takes no events in: the game asks after its Escape test, so a key taken in here would reach the
    // game a frame later than in a recording of the same events. The frame's present and window_inactive
    // have just taken in every event, close requests included.
    bool close_requested() override {
        take_end_signal();
        return events_.take_close_request();
    }
    std::int64_t millisecs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(pacing_clock::now() - start_).count();
    }
    void delay(int milliseconds) override;
    void warp_pointer(int x, int y) override;
    void hide_pointer() override {
        pointer_hidden_ = true;
        if (video_) SDL_ShowCursor(SDL_DISABLE);
    }
    int joy_count() override;
    void end_program() override;
    bool bounds_pointer() const override { return true; }

  private:
    void take_end_signal();
    void pump();
    void handle(const SDL_Event &e);
    void follow_window_size();
    void switch_window_mode();
    void follow_activity();
    void lose_window();
    void release();

    std::string title_;
    const pacing_clock::time_point start_ = pacing_clock::now();
    subsystem video_;
    subsystem pad_subsystem_;
    std::unique_ptr<SDL_Window, window_deleter> window_;
    std::unique_ptr<sdl::presenter> presenter_;
    std::unique_ptr<sdl::pads> pads_;
    audio_device audio_;
    sdl::event_translator events_;
    sdl::frame_schedule schedule_;
    sdl::vsync_check vsync_check_;
    bool pointer_hidden_ = false;
    bool window_gone_ = false;
    bool released_ = false;
    bool full_screen_ = true;
    bool pointer_to_follow_ = false;     // the window changed size on a switch: move the pointer with it
    bool screen_saver_allowed_ = false;  // SDL keeps the screen saver off from the start
    sdl::end_signals end_signals_;
    std::optional<double> software_scale_;  // the scale the software rasterizer was measured to fit
    bool ending_ = false;  // an end signal came: the game ends as on a close request, even while inactive
};

// Where the game's window goes on the first display and how large it is, and the drawing scale it asks
// for. Full screen is a borderless window covering the whole desktop, also asked to be full-screen: a
// window manager makes it so, and an X server without one still maps it over the whole screen (a plain
// full-screen request alone is not honoured there and leaves a small window).
struct window_plan {
    int x = 0, y = 0, w = 0, h = 0;
    Uint32 flags = 0;
    bool sixty_hertz = false;
    // The letterbox's pixels per logical pixel, unless SALTBURST_SCALE says another (`forced`). It is set
    // before the game makes any picture, and kept for the run: a window made smaller later shows the same
    // picture shrunk.
    double scale = 1;
    bool forced = false;
};

std::optional<window_plan> plan_window(int width, int height, bool fullscreen, bool say) {
    SDL_DisplayMode desktop{};
    SDL_Rect bounds{0, 0, width, height};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0 || SDL_GetDisplayBounds(0, &bounds) != 0)
        return std::nullopt;
    window_plan plan;
    plan.flags = fullscreen ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    plan.x = fullscreen ? bounds.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    plan.y = fullscreen ? bounds.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    plan.w = fullscreen ? bounds.w : width;
    plan.h = fullscreen ? bounds.h : height;
    plan.sixty_hertz = desktop.refresh_rate >= 59 && desktop.refresh_rate <= 61;
    const double window_scale = sdl::letterbox_scale(plan.w, plan.h);
    const std::optional<double> forced = sdl::forced_scale(window_scale, say);
    plan.scale = forced.value_or(window_scale);
    plan.forced = forced.has_value();
    return plan;
}

// A hidden window of the plan's with a GL 3.3 context and the GL renderer in it, made active; no
// presenter, with the reason in `error`, where there is none.
struct gl_window {
    std::unique_ptr<SDL_Window, window_deleter> window;
    std::unique_ptr<sdl::presenter> presenter;
    std::string error;
};
gl_window open_gl_window(const std::string &title, const window_plan &plan) {
    gl_window gl;
    sdl::request_gl_context();
    gl.window.reset(SDL_CreateWindow(title.c_str(), plan.x, plan.y, plan.w, plan.h,
                                     plan.flags | SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN));
    if (gl.window)
        gl.presenter = sdl::make_gl_presenter(gl.window.get(), plan.sixty_hertz, gl.error);
    else
        gl.error = SDL_GetError();
    if (!gl.presenter) gl.window.reset();  // a window made for GL may not suit the other presenters
    return gl;
}

// On a GL that draws on the CPU (llvmpipe in a virtual machine or a virtual display), GL may cost the
// whole process more than the software rasterizer with the picture shown without GL: the sample frame is
// drawn and shown both ways, and the way that keeps 60 frames a second with the least CPU is taken (the
// faster one when neither does). Leaves the renderer of the way taken active, at its scale.
sdl::drawing_way measure_ways(sdl::presenter &gl_presenter, const std::string &gl_name,
                              const window_plan &plan) {
    renderer &gl = active_renderer();
    const sdl::frame_cost with_gl = sdl::measure_sample(
        plan.scale,
        [&] {
            gl_presenter.prepare(back_buffer());
            if (!gl_presenter.synced()) gl_presenter.swap();  // a synced swap would wait for the display
        },
        8);
    const sdl::scaled_cost soft = sdl::software_fit(plan.scale, plan.forced, plan.w, plan.h);
    sdl::drawing_way way;
    way.gl = sdl::drawing_way::gl_kind::cpu;
    way.software = soft.cost.holds();
    if (soft.cost.holds() == with_gl.holds())
        way.software =
            soft.cost.holds() ? soft.cost.cpu_ms <= with_gl.cpu_ms : soft.cost.wall_ms <= with_gl.wall_ms;
    way.software_scale = soft.scale;
    way.said = sdl::choice_line(gl_name, way.software, soft, plan.scale, with_gl);
    if (!way.software) {
        use_renderer(&gl);
        set_draw_scale(plan.scale);
    }
    return way;
}

// The child's side of the start-up: how the game is to draw in a window planned as the game's will be.
// Where it may choose, the GL is looked at, and one that draws on the CPU is measured against the
// software rasterizer; the rasterizer's scale is measured wherever it may draw. Empty when there is no
// display.
std::string find_drawing_way(const std::string &title, int width, int height, bool fullscreen,
                             sdl::renderer_wish wish) {
    const subsystem video(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    std::optional<window_plan> plan;
    if (video) plan = plan_window(width, height, fullscreen, false);
    if (!plan) return "";
    set_draw_scale(plan->scale);
    sdl::drawing_way way;
    if (wish == sdl::renderer_wish::choose) {
        const gl_window gl = open_gl_window(title, *plan);
        if (!gl.presenter) {
            way.said = gl.error;
        } else if (const std::string name = sdl::current_gl_name(); !sdl::software_gl(name)) {
            way.gl = sdl::drawing_way::gl_kind::gpu;
            way.software = false;
        } else {
            way = measure_ways(*gl.presenter, name, *plan);
        }
    }
    if (way.software)
        way.software_scale =
            plan->forced ? plan->scale : sdl::software_fit(plan->scale, false, plan->w, plan->h).scale;
    return sdl::way_as_text(way);
}

bool sdl_backend::open_display(int width, int height, bool fullscreen) {
#if defined(__GLIBC__)
    // Every block of a megabyte or more straight from the system and back to it when freed: the pictures
    // and buffers the game lets go of (a picture file's copy while it is cut, a decoded sound's growth)
    // leave no holes in the heap that the process would go on holding.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    // One close request is one event: the window's own close, not also a quit for the last window.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, visible_video_drivers().c_str());
    sdl::name_the_windows();

    // How to draw is found in a child process, before this one opens its display: a game that then draws
    // in software never loads the GL's libraries, nor keeps the memory its measuring took. Where no child
    // answers, the same is found here.
    const sdl::renderer_wish wish = sdl::wished_renderer();
    std::optional<sdl::drawing_way> way;
    if (wish != sdl::renderer_wish::gl)
        if (const auto answer =
                sdl::answer_apart([&] { return find_drawing_way(title_, width, height, fullscreen, wish); },
                                  std::chrono::seconds(20)))
            way = sdl::way_from_text(*answer);

    video_ = subsystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!video_) no_display();
    const std::optional<window_plan> plan = plan_window(width, height, fullscreen, true);
    if (!plan) no_display();
    full_screen_ = fullscreen;
    set_draw_scale(plan->scale);

    // GL where OpenGL 3.3 can be had, at that scale; else the software rasterizer, shown through the
    // window's own surface.
    bool in_software = wish == sdl::renderer_wish::software;
    if (way) {
        if (way->gl == sdl::drawing_way::gl_kind::none && !in_software)
            std::fprintf(stderr, "saltburst: no OpenGL 3.3 (%s); drawing in software\n", way->said.c_str());
        else if (way->gl == sdl::drawing_way::gl_kind::cpu)
            std::fputs(way->said.c_str(), stderr);
        in_software = way->software;
        if (in_software) software_scale_ = way->software_scale;
    }
    if (!in_software) {
        gl_window gl = open_gl_window(title_, *plan);
        window_ = std::move(gl.window);
        presenter_ = std::move(gl.presenter);
        if (!presenter_) {
            std::fprintf(stderr, "saltburst: no OpenGL 3.3 (%s); drawing in software\n", gl.error.c_str());
            in_software = true;
        } else if (const std::string gl_name = sdl::current_gl_name();
                   !way && wish == sdl::renderer_wish::choose && sdl::software_gl(gl_name)) {
            const sdl::drawing_way here = measure_ways(*presenter_, gl_name, *plan);
            std::fputs(here.said.c_str(), stderr);
            in_software = here.software;
            software_scale_ = here.software_scale;
            if (in_software) {
                presenter_.reset();
                window_.reset();
#if defined(__GLIBC__)
                // The GL's own memory for the measurement went back to the heap; give it to the system.
                malloc_trim(0);
#endif
            }
        }
    }
    if (in_software && !plan->forced) {
        // As large a scale as the software rasterizer draws within the frame's time (the one measured
        // against GL, when it was).
        if (!software_scale_) software_scale_ = sdl::software_fit(plan->scale, false, plan->w, plan->h).scale;
        set_draw_scale(*software_scale_);
    }
    if (in_software) {
        use_renderer(nullptr);
        // One drawing thread, as measured: a second shortens the frame but costs the process more CPU.
        if (!plan->forced || (way && way->gl == sdl::drawing_way::gl_kind::cpu)) set_raster_threads(1);
    }
    if (!window_)
        window_.reset(SDL_CreateWindow(title_.c_str(), plan->x, plan->y, plan->w, plan->h,
                                       plan->flags | SDL_WINDOW_HIDDEN));
    if (!window_) no_display();
    std::string error;
    if (!presenter_) presenter_ = sdl::make_surface_presenter(window_.get(), error);
    if (!presenter_) presenter_ = sdl::make_texture_presenter(window_.get(), plan->sixty_hertz, error);
    if (!presenter_) {
        SDL_SetError("%s", error.c_str());
        no_display();
    }
    // Its icon first, so that a dock never sees it without one.
    sdl::give_window_icon(window_.get());
    // Shown once the way of drawing is settled, so that no window comes and goes while it is measured.
    SDL_ShowWindow(window_.get());
    if (pointer_hidden_) SDL_ShowCursor(SDL_DISABLE);
    sdl::watch_window(window_.get());
    sdl::watch_session(window_.get());
    follow_window_size();
    audio_.open();
    pump();
    return true;
}

// The mapping follows the window the system really gave, not the one asked for.
void sdl_backend::follow_window_size() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    events_.set_window_size(w, h);
}

void sdl_backend::present(const frame_buffer &frame) {
    if (!presenter_ || window_gone_) {
        sdl::wait_until(schedule_.frame_ready(pacing_clock::now()));
        schedule_.frame_shown(pacing_clock::now());
        pump();
        return;
    }
    if (presenter_->synced()) {
        presenter_->show(frame);
        if (vsync_check_.presented(pacing_clock::now()) == sdl::vsync_check::verdict::fails)
            presenter_->stop_sync();
    } else {
        // The frame is drawn before the wait, so only the swap itself comes after the due time.
        presenter_->prepare(frame);
        sdl::wait_until(schedule_.frame_ready(pacing_clock::now()));
        schedule_.frame_shown(pacing_clock::now());
        presenter_->swap();
    }
    pump();
}

bool sdl_backend::window_inactive() {
    pump();
    follow_activity();
    if (!events_.inactive() || window_gone_ || ending_) return false;
    // The game asks again and again while inactive: wait for the next event rather than spin.
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100) != 0) {
        handle(e);
        pump();
    }
    return events_.inactive() && !window_gone_ && !ending_;
}

void sdl_backend::delay(int milliseconds) {
    // The session is ending: the system will not wait for the music to fade.
    if (sdl::session_ending()) return;
    const pacing_clock::time_point end = pacing_clock::now() + std::chrono::milliseconds(milliseconds);
    if (!video_) {
        std::this_thread::sleep_until(end);
        return;
    }
    // Keeps taking in events so that the window stays responsive while the game waits.
    for (auto left = end - pacing_clock::now(); left > pacing_clock::duration::zero();
         left = end - pacing_clock::now()) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(ms)) != 0) handle(e);
    }
}

void sdl_backend::warp_pointer(int x, int y) {
    const sdl::event_translator::warp w = events_.warp_pointer(x, y);
    if (window_) SDL_WarpMouseInWindow(window_.get(), w.window.x, w.window.y);
    // The system pointer cannot leave the picture; the game reads where it really went.
    if (w.picture.x != x || w.picture.y != y) input_mouse_position(w.picture.x, w.picture.y);
}

// Pads are opened as game controllers where SDL has a mapping for them: its own, SDL_GAMECONTROLLERCONFIG,
// and a gamecontrollerdb.txt beside the sounds or in the player's folder. From here on they come and go.
int sdl_backend::joy_count() {
    if (pads_) return pads_->count();
    pad_subsystem_ = subsystem(SDL_INIT_GAMECONTROLLER);
    if (!pad_subsystem_) return 0;
    sdl::add_mapping_files(data_folders());
    pads_ = std::make_unique<sdl::pads>();
    return pads_->open_present();
}

void sdl_backend::take_end_signal() {
    if (sdl::end_signals::take() || (sdl::session_ending() && !ending_)) {
        ending_ = true;
        events_.request_close();
    }
}

void sdl_backend::pump() {
    take_end_signal();
    if (!video_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
    if (!window_gone_ && sdl::window_lost()) lose_window();
}

// A window destroyed from outside is a request to close: the game ends in its orderly way, drawing
// nothing more.
void sdl_backend::lose_window() {
    window_gone_ = true;
    events_.request_close();
}

void sdl_backend::handle(const SDL_Event &e) {
    if (sdl::window_destroyed(e)) {
        if (!window_gone_) lose_window();
        return;
    }
    if (pads_) pads_->take(e);
    events_.take(e);
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)) {
        follow_window_size();
        // After a switch the system pointer is put back over the picture pixel the game points at.
        if (std::exchange(pointer_to_follow_, false)) warp_pointer(mouse_x(), mouse_y());
    }
    if (events_.take_window_switch()) switch_window_mode();
}

// Switches between full screen on the desktop's mode and a resizable window, twice the picture's size
// where that fits. The game's state is untouched; the pointer mapping follows the size the window gets.
void sdl_backend::switch_window_mode() {
    if (!window_ || window_gone_) return;
    SDL_Window *w = window_.get();
    const int display = std::max(SDL_GetWindowDisplayIndex(w), 0);
    SDL_Rect bounds{0, 0, screen_width, screen_height};
    SDL_GetDisplayBounds(display, &bounds);
    full_screen_ = !full_screen_;
    if (full_screen_) {
        // As at start-up: a borderless window over the whole display, also asked to be full-screen.
        SDL_SetWindowResizable(w, SDL_FALSE);
        SDL_SetWindowBordered(w, SDL_FALSE);
        SDL_SetWindowPosition(w, bounds.x, bounds.y);
        SDL_SetWindowSize(w, bounds.w, bounds.h);
        SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_Rect usable = bounds;
        SDL_GetDisplayUsableBounds(display, &usable);
        const int scale = usable.w >= 2 * screen_width && usable.h >= 2 * screen_height ? 2 : 1;
        SDL_SetWindowFullscreen(w, 0);
        SDL_SetWindowBordered(w, SDL_TRUE);
        SDL_SetWindowResizable(w, SDL_TRUE);
        SDL_SetWindowSize(w, scale * screen_width, scale * screen_height);
        SDL_SetWindowPosition(w, static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
                              static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)));
    }
    follow_window_size();
    pointer_to_follow_ = true;
}

// The screen saver stays off while the game is the active window, and may come while it is not.
void sdl_backend::follow_activity() {
    const bool allow = events_.inactive() || window_gone_;
    if (allow == screen_saver_allowed_) return;
    screen_saver_allowed_ = allow;
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// The game has waited for its music and written its files: the process ends at once, and the window
// with it as the display server lets go of a client's windows, without waiting for the audio thread or
// the GL driver to wind down (hiding the window first would wait for the server's answer). Only what
// is still buffered on the standard streams is written out first.
void sdl_backend::end_program() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

// Everything goes in the reverse order of its making; the audio first, so that the mixer is no
// longer called once the program starts to end.
void sdl_backend::release() {
    if (std::exchange(released_, true)) return;
    audio_.close();
    pads_.reset();
    pad_subsystem_ = subsystem();
    presenter_.reset();
    sdl::unwatch_session();
    window_.reset();
    sdl::unwatch_window();
    video_ = subsystem();
    SDL_Quit();
}

}  // namespace

void install_sdl_backend() { install_backend(std::make_unique<sdl_backend>()); }

namespace {

#if !defined(_WIN32)
std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

// $HOME, else the password database's home folder.
std::string home_folder() {
    std::string home = environment("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr)
        home = found->pw_dir;
    return home;
}
#endif

// A folder SDL names in UTF-8, without the separator it ends with.
std::filesystem::path folder_of_sdl(char *name) {
    if (name == nullptr) return {};
    std::filesystem::path folder = host::to_path(name);
    SDL_free(name);
    return folder.has_filename() ? folder : folder.parent_path();
}

}  // namespace

void place_desktop_files([[maybe_unused]] const std::filesystem::path &checkout_data) {
    place_survey survey;
    std::error_code ec;
    survey.working_dir = std::filesystem::current_path(ec);
    // SDL finds the executable's own folder, through any links to it.
    survey.exe_dir = folder_of_sdl(SDL_GetBasePath());
#if defined(_WIN32)
    // %APPDATA%\Saltburst, made by SDL when it is missing.
    survey.app_data = folder_of_sdl(SDL_GetPrefPath("", windows_program_folder));
#else
    survey.data_from_exe = installed_data_candidates(checkout_data);
    survey.xdg_data_home = environment("XDG_DATA_HOME");
    survey.home = home_folder();
#endif
    survey.writable = folder_writable;
    const file_place place = choose_file_place(survey);
    if (!place.working_dir && place.installed.empty())
        std::fprintf(stderr, "saltburst: no sound files beside %s; playing without sound\n",
                     survey.exe_dir.empty() ? "the program" : host::name_of(survey.exe_dir).c_str());
    use_file_place(place);
}

void when_session_ends(std::function<void()> end) { sdl::set_session_end(std::move(end)); }

void attach_console() { sdl::attach_parent_console(); }

}  // namespace platform
