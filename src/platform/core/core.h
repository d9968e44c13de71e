// The platform's inner workings shared by the core and the backends: the backend interface, the frame
// buffer, input and audio feeds, logs for tests. The game never includes this header.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace platform {

// Which file a host path names and in what state: a file replaced, rewritten or touched since gives
// another identity.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const file_identity &) const = default;
};
// The identity of the file at the host path; none when nothing is there.
std::optional<file_identity> identify_file(const std::string &host_path);

// Memory that starts as zeros the system hands out untouched (whole pages from the system for a large
// block): a large blank picture costs nothing until something is drawn into it. Elements made without a
// value are left as the memory holds them.
void *zeroed_block(std::size_t bytes);
void free_zeroed_block(void *block, std::size_t bytes) noexcept;
// Whether a texel buffer of `count` texels can be had now (a buffer that cannot is not made: the
// allocator ends the program or throws).
bool can_hold_texels(std::size_t count) noexcept;
template <class T>
struct zero_pages {
    using value_type = T;
    zero_pages() = default;
    template <class U>
    zero_pages(const zero_pages<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(zeroed_block(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { free_zeroed_block(p, n * sizeof(T)); }
    template <class U>
    void construct(U *p) noexcept {
        ::new (static_cast<void *>(p)) U;
    }
    template <class U, class... A>
    void construct(U *p, A &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<A>(args)...);
    }
    friend bool operator==(const zero_pages &, const zero_pages &) { return true; }
};
// Pictures' texels, 0xAARRGGBB.
using texel_buffer = std::vector<std::uint32_t, zero_pages<std::uint32_t>>;

// The picture the game draws into, 0xAARRGGBB per pixel (the alpha byte is kept at 0xFF).
struct frame_buffer {
    int width = screen_width;
    int height = screen_height;
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(screen_width * screen_height, 0xFF000000u);
};

// What the operating system must supply. One backend is active at a time.
class backend {
  public:
    virtual ~backend() = default;
    virtual void set_title(std::string_view title) = 0;
    // Opens the display; false when there is none.
    virtual bool open_display(int width, int height, bool fullscreen) = 0;
    // Shows the finished frame, waits until the next frame is due and takes in pending events.
    virtual void present(const frame_buffer &frame) = 0;
    // Takes in pending events; true while the game's window is not the active one.
    virtual bool window_inactive() = 0;
    // True once after each request to close the window.
    virtual bool close_requested() = 0;
    virtual std::int64_t millisecs() = 0;
    virtual void delay(int milliseconds) = 0;
    // Moves the system pointer to a logical position (the core has already noted it).
    virtual void warp_pointer(int x, int y) = 0;
    virtual void hide_pointer() = 0;
    virtual int joy_count() = 0;
    virtual void end_program() = 0;
    // True when the pointer cannot leave the picture: a move_mouse outside it lands on its edge (a real
    // system pointer). The game's pointer then follows, and a recording says so to play back alike.
    virtual bool bounds_pointer() const { return false; }
};

void install_backend(std::unique_ptr<backend> b);
backend &active_backend();
// While on, present_frame shows nothing and takes nothing in: the frame counts, the backend is not
// asked (a recording played faster than it was made shows one frame of several).
void skip_presents(bool skip);
bool presents_skipped();

// Puts every piece of core state back as a new process finds it: embedded files, images, fonts,
// sounds, channels, input, draw state and the frame buffer. Tests call it between boots.
void reset_core();

// --- drawing (core/draw.cpp)
// The software renderer's pixels with every draw so far in them. It holds a frame's draws and draws them
// together when something reads the pixels: through this, read(), a grab, or the present.
frame_buffer &back_buffer();
// Draws whatever the software renderer holds, as back_buffer() does, without making its pixels when
// another renderer draws.
void finish_drawing();
// The frame for the backend to show: the back buffer when the software renderer draws; another renderer
// keeps its own picture and the backend shows it through that one, so the back buffer is not made
// (only its size is right).
const frame_buffer &shown_frame();
void reset_draw();

// The drawing scale S: the renderer draws the 640 x 480 screen into a target of 640 S x 480 S pixels
// (rounded up), pictures are made with S texels per logical pixel and fonts rendered at S times their
// size. The game never sees it: positions, sizes, handles, text widths and grabs stay in logical pixels.
// 1 (the reference picture) until a backend sets it, before any picture or font is made; it is held
// between 1 and max_draw_scale. Sizes the back buffer to the target (black when next looked at).
// reset_draw puts it back to 1.
constexpr double max_draw_scale = 8;
void set_draw_scale(double scale);
double draw_scale();
// Forgets every picture and font and puts the draw state back as it starts, as reset_draw does, but keeps
// the renderer, the drawing scale and the back buffer: ids are given out from 1 again.
void forget_pictures();

// The pictures' copies at 2 and 4 times their size are read as each picture is loaded. A browser starts
// at once with the pictures it carries and fetches the one size of copies it needs meanwhile: it calls
// await_scaled_copies() first (pictures are then made from their own pixels, without a word) and
// scaled_copies_arrived() once the copies can be read. Then every picture loaded meanwhile is made again
// from its copy, and every picture cut from the screen while only such pictures were drawn on it (the
// sprites from the sheet) is cut again: as if the copies had been there from the start. reset_draw
// ends the waiting. That making again takes a while (a picture's copy decoded and remade at the scale):
// scaled_copies_readable() only notes that they can be read, and each remake_step() then makes one
// picture (or the cuts of one sheet) again, true while steps are left, so that a frame is held up by one
// at most. scaled_copies_arrived() does it all at once.
void await_scaled_copies();
void scaled_copies_readable();
bool remake_step();
void scaled_copies_arrived();
struct image_info {
    int width = 0;
    int height = 0;
    int frames = 0;
    float handle_x = 0;
    float handle_y = 0;
    int flags = 0;
};
image_info describe_image(image img);  // logical sizes; all zero for an unknown image
// The texel (x, y) of a frame, at the scale the picture was made for (logical pixels at scale 1):
// 0xAARRGGBB, 0 outside.
std::uint32_t image_pixel(image img, int frame, int x, int y);
bool save_png(const frame_buffer &frame, const std::string &path);
// The draw state that shapes a draw, as the game set it.
struct draw_state {
    int blend = blend_mask;
    int r = 255, g = 255, b = 255;
    float alpha = 1;
    float rotation = 0;
    float sx = 1, sy = 1;
};
// The persistent drawing state: the draw state and the current font.
struct drawing_picture {
    draw_state state;
    std::int32_t font = 0;
};
drawing_picture drawing_now();
void restore_drawing(const drawing_picture &p);
// Draws nothing from now on (until reset_draw): for runs that need the game's state and not its
// pictures. Grabs then leave the images as they were.
void draw_nothing();

// --- embedded files (core/embedded.cpp)
std::span<const unsigned char> embedded_file(std::string_view name);  // empty when not registered
void reset_embedded();

// --- input (core/input.cpp): what the backends feed in
void input_key(int code, bool down);
void input_mouse_button(int button, bool down);
void input_mouse_position(int x, int y);
void input_joy_button(int button, bool down);
void input_joy_axis(int axis, float value);  // axis 0 x, 1 y; -1.0 .. +1.0
void input_joy_gone();                       // the pad on port 0 was pulled out
void reset_input();

// One input or window event, in the words of the headless runner's scripts.
struct input_event {
    enum class kind { key, mouse_button, move, joy_button, joy_axis, inactive, close, joy_gone };
    kind what = kind::key;
    int a = 0;        // key code, button, x, axis, or the number of inactive queries
    int b = 0;        // 1 down, 0 up, -1 a press and its release; y for a move
    float value = 0;  // axis value
};
// Feeds an input event as a backend would (the window's events, inactive and close, are not input).
void feed_input(const input_event &e);

// The game's whole input state, as the queries read it.
struct button_picture {
    int hits = 0;  // presses not yet taken by a query
    bool down = false;
};
struct input_picture {
    std::array<button_picture, 256> keys{};
    std::array<button_picture, 4> mouse{};  // 1 left, 2 right, 3 middle
    std::array<button_picture, 32> joy{};
    int pointer_x = 0;
    int pointer_y = 0;
    float axis_x = 0;
    float axis_y = 0;
};
input_picture input_now();
void restore_input(const input_picture &p);

// The input tape. Recording: every event a backend feeds from now on is kept with the number of frames
// presented since the tape began (events taken in with the picture of frame N are seen by frame N + 1),
// and whether it came while the frame was still running (with its picture, before the frame's exit
// test) or after the frame ended (between frames: a browser takes its page's events in there); and so are
// the window's answers that tell the game something: each query of window_inactive that answered
// "inactive", and each close request the game took. The pointer the backend moves in answer to the
// game's own move_mouse is not input (see backend::bounds_pointer).
struct taped_event {
    int frame = 0;
    input_event event;
    bool between_frames = false;
};
void start_taping();
std::vector<taped_event> stop_taping();  // what was recorded; the tape is off afterwards
// Playing: the game's input comes from the events, each fed once its frame has been presented (frame 0
// at once), window_inactive and close_requested answer as recorded, and move_mouse moves only the
// game's pointer, kept in the picture when the recording backend kept it there. What the backend feeds
// meanwhile goes to the viewer's input instead. stop_taping() ends it.
void play_tape(std::vector<taped_event> events, bool pointer_bounded);
int tape_frame();  // frames presented since the tape began
// The frame loop's side of the tape (core/backend.cpp): around each present, and the window's answers.
void tape_frame_begins();
void tape_frame_presented();
// The frame loop's pass has ended (its exit test done): recording, what comes until the next present
// comes between frames; playing, what was recorded there is fed now.
void tape_frame_ended();
std::optional<bool> tape_window_inactive();  // the recorded answer while playing, else none
std::optional<bool> tape_close_requested();
void tape_window_answers(bool inactive, bool close);
// The viewer's keys while a recording plays.
int viewer_key_hit(int code);
bool viewer_key_down(int code);

// --- audio (core/audio.cpp)
constexpr int mix_rate = 44100;
// Mixes `frames` stereo frames of every playing channel into `out` (interleaved, -1..1), replacing
// what was there. Called on the audio device's thread.
void mix_audio(float *out, int frames);
// The same mix at another device rate (48000 Hz, say): pitch and length kept, by interpolating between
// the mixer's frames. One device at a time: a change of rate starts afresh.
void mix_audio_at(float *out, int frames, int rate);
void reset_audio();

// Every live channel of the mixer: enough to make the same channels again, each from the start of its
// sound (the channel ids the game holds and will be given next, what plays, at what volume).
struct channel_picture {
    std::int32_t id = 0;
    std::string sound;  // the file name as the game named it; "" for a channel without a sound
    bool looping = false;
    float volume = 1;
    bool running = false;
};
struct mixer_picture {
    std::int32_t next_channel = 1;
    std::vector<channel_picture> channels;
};
mixer_picture mixer_now();
// Replaces every channel with the pictured ones. A sound not loaded under its name is loaded anew.
void restore_mixer(const mixer_picture &p);
// While held, the mix is silence and every channel waits where it is.
void hold_sound(bool held);
// From now on sounds are not read or decoded: each is playable but those named (none: read them again).
// Nothing the game reads depends on more than that, so a run that needs only the game's state, with no
// device to hear it, uses this.
void assume_sounds(std::optional<std::set<std::string>> unplayable);
// The names of the loaded sounds that play silence (a file missing or undecodable).
std::vector<std::string> unplayable_sounds();

// --- random numbers (core/system.cpp): a seed that seed_rnd uses instead of the one it is given
void force_seed(std::optional<std::int32_t> seed);
// The generator's whole state.
std::uint64_t rnd_state();
void restore_rnd_state(std::uint64_t state);

// --- files (core/files.cpp)
std::string host_path(std::string_view game_path);  // backslashes become the host's separator
void reset_files();
// Whole files on the game's backslash paths, placed as the game's own are ("data\\..." in the player's
// folder when the data folder is placed away from the working directory). None for a file that is not
// there, cannot be read, or holds more than `most` bytes.
std::optional<std::vector<unsigned char>> read_whole_file(std::string_view game_path,
                                                          std::size_t most = SIZE_MAX);
// Lands the bytes whole, as close_file does (a temporary file renamed over the old one), making the
// folders on the way; false when they could not be written.
bool write_whole_file(std::string_view game_path, std::span<const unsigned char> bytes);
bool remove_file(std::string_view game_path);
// The names of the files in a folder; empty when there is none.
std::vector<std::string> list_folder(std::string_view game_path);
// While on, whatever the game writes is dropped: a recording played back leaves the player's files be.
void drop_writes(bool on);

// --- logs, kept while logging is on (the headless backend turns it on)
// What a logged draw was: the drawing operation that made it.
enum class draw_op { image, rect, text, clear };
struct draw_record {
    draw_op op = draw_op::image;
    std::int32_t image = 0;
    int frame = 0;
    float x = 0, y = 0, w = 0, h = 0;
    int blend = 0;
    int r = 0, g = 0, b = 0;
    float alpha = 0, rotation = 0, sx = 0, sy = 0;
    std::string text;
};
struct audio_record {
    std::string op;  // "cue", "volume", "resume", "pause", "stop"
    std::int32_t channel = 0;
    std::string sound;  // the file name as the game names it ("" when the sound is unknown)
    float volume = 0;
};
void set_logging(bool on);
// Draws a draw log again through the drawing operations, with whatever renderer is active: how the
// renderers are compared and measured on the same draws. The draw state is as it was before, after.
void redraw(const std::vector<draw_record> &log);
bool logging();
std::vector<draw_record> &draw_log();
std::vector<audio_record> &audio_log();

// The audio trail: while kept, every channel operation is noted as the audio log notes it, for whoever
// takes them, with or without the test logs.
void keep_audio_trail(bool on);
void take_audio_trail(std::vector<audio_record> &into);  // the operations since the last take

}  // namespace platform
