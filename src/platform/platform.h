// The platform operations the game calls, by their own names: display and drawing, embedded files,
// audio channels, polled input, the window, files and the system clock and random numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The logical screen the game draws in, in pixels; a renderer may show it larger.
namespace platform {
constexpr int screen_width = 640;
constexpr int screen_height = 480;
}  // namespace platform

// Handles are small values; 0 is "none". An operation on an unknown handle does nothing.
struct image {
    std::int32_t id = 0;
};
struct font {
    std::int32_t id = 0;
};
struct sound {
    std::int32_t id = 0;
};
struct channel {
    std::int32_t id = 0;
};
struct stream {
    std::int32_t id = 0;
};

// Image flags.
constexpr int image_masked = 1;    // pure black (0, 0, 0) is transparent, every other pixel opaque
constexpr int image_filtered = 2;  // sampled bilinearly when drawn scaled or rotated
constexpr int image_mipmapped = 4;
constexpr int image_dynamic = 8;
constexpr int image_default_flags = -1;  // the flags given to set_auto_image_flags

// open_display's flags.
constexpr int display_fullscreen = 2;  // the display fills the screen

// Blend modes.
constexpr int blend_mask = 1;   // drawn where picture alpha x alpha >= 0.5, no blending
constexpr int blend_solid = 2;  // every pixel drawn
constexpr int blend_alpha = 3;  // source x alpha + destination x (1 - alpha)
constexpr int blend_light = 4;  // source x alpha + destination
constexpr int blend_shade = 5;  // source x destination

// Virtual-key codes (the Windows numbering): what key_hit and key_down take and the backends report.
// Letters and digits are their upper-case ASCII codes ('A' to 'Z', '0' to '9').
constexpr int key_backspace = 8;
constexpr int key_tab = 9;
constexpr int key_return = 13;
constexpr int key_pause = 19;
constexpr int key_caps_lock = 20;
constexpr int key_escape = 27;
constexpr int key_space = 32;
constexpr int key_page_up = 33;
constexpr int key_page_down = 34;
constexpr int key_end = 35;
constexpr int key_home = 36;
constexpr int key_arrow_left = 37;
constexpr int key_arrow_up = 38;
constexpr int key_arrow_right = 39;
constexpr int key_arrow_down = 40;
constexpr int key_print_screen = 44;
constexpr int key_insert = 45;
constexpr int key_delete = 46;
constexpr int key_left_windows = 91;
constexpr int key_right_windows = 92;
constexpr int key_application = 93;
constexpr int key_numpad_0 = 96;  // to key_numpad_0 + 9
constexpr int key_numpad_multiply = 106;
constexpr int key_numpad_add = 107;
constexpr int key_numpad_subtract = 109;
constexpr int key_numpad_decimal = 110;
constexpr int key_numpad_divide = 111;
constexpr int key_f1 = 112;   // to key_f1 + 11 (F12)
constexpr int key_f13 = 124;  // to key_f13 + 11 (F24)
constexpr int key_num_lock = 144;
constexpr int key_scroll_lock = 145;
constexpr int key_left_shift = 160;
constexpr int key_right_shift = 161;
constexpr int key_left_ctrl = 162;
constexpr int key_right_ctrl = 163;
constexpr int key_left_alt = 164;
constexpr int key_right_alt = 165;
constexpr int key_semicolon = 186;
constexpr int key_equals = 187;
constexpr int key_comma = 188;
constexpr int key_minus = 189;
constexpr int key_period = 190;
constexpr int key_slash = 191;
constexpr int key_backquote = 192;
constexpr int key_left_bracket = 219;
constexpr int key_backslash = 220;
constexpr int key_right_bracket = 221;
constexpr int key_quote = 222;

// Mouse buttons, as mouse_hit and mouse_down number them.
constexpr int mouse_left = 1;
constexpr int mouse_right = 2;
constexpr int mouse_middle = 3;

// --- Embedded files
void register_embedded(std::string_view name, const unsigned char *bytes, std::size_t size);

// --- Display and drawing
void set_window_title(std::string_view title);
void open_display(int width, int height, int depth, int hertz, int flags);
void present_frame();
void clear_screen();
void set_color(int r, int g, int b);
void set_alpha(float alpha);
void set_blend(int mode);
void set_rotation(float degrees);
void set_scale(float sx, float sy);
void set_transform(float degrees, float sx, float sy);
void draw_image(image img, float x, float y, int frame);
void draw_rect(float x, float y, float width, float height);
void draw_text(std::string_view text, float x, float y);
int text_width(std::string_view text);
image load_image(std::string_view path, int flags = image_default_flags);
image create_image(int width, int height, int frames = 1, int flags = image_default_flags);
void grab_image(image img, int x, int y, int frame);
// Lets a picture go: its pixels are released and its handle draws nothing from then on.
void free_image(image img);
void mid_handle_image(image img);
void set_auto_mid_handle(bool on);
void set_auto_image_flags(int flags);
font load_image_font(std::string_view path, int size, int style);
void set_image_font(font f);

// --- Audio
constexpr int sound_loop = 1;
sound load_sound(std::string_view path, int flags);
channel cue_sound(sound snd);
channel alloc_channel();
void set_channel_volume(channel ch, float volume);
void resume_channel(channel ch);
void pause_channel(channel ch);
void stop_channel(channel ch);
bool channel_playing(channel ch);

// --- Input (Windows virtual-key codes; mouse buttons 1 left, 2 right, 3 middle; joystick port 0)
int mouse_x();
int mouse_y();
int mouse_hit(int button);
bool mouse_down(int button);
void move_mouse(int x, int y);
void hide_mouse();
void flush_mouse();
int key_hit(int code);
bool key_down(int code);
void flush_keys();
float joy_x(int port = 0);
float joy_y(int port = 0);
int joy_hit(int button, int port = 0);
bool joy_down(int button, int port = 0);
int joy_count();

// --- Window
bool window_inactive();
bool close_requested();

// --- Files (the game's backslash paths, relative to the working directory)
int file_type(std::string_view path);  // 0 nothing, 1 file, 2 directory
int file_size(std::string_view path);  // bytes; 0 when it is not a readable file
stream read_file(std::string_view path);
stream write_file(std::string_view path);
std::int32_t read_int(stream s);
void write_int(stream s, std::int32_t value);
void close_file(stream s);

// --- System
int millisecs();
void delay(int milliseconds);
void end_program();
void seed_rnd(std::int32_t seed);
float rnd(float low, float high);
double sin_deg(double degrees);
double cos_deg(double degrees);
