// The desktop's events turned into the core's input: letterbox mapping, key codes, axis readings,
// focus, close requests and the full-screen key.
#include "platform/sdl/sdl_input.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/core.h"

namespace platform::sdl {

letterbox fit_picture(int window_w, int window_h) {
    // Sizes of zero or less are raised to 1, and with the max(1, …) below this keeps box.w and
    // box.h at least 1, so the mappings that divide by them never divide by zero.
    window_w = std::max(window_w, 1);
    window_h = std::max(window_h, 1);
    letterbox box;
    // Compare the aspects in integers so that an exact 4:3 window gets no bars at all.
    if (static_cast<long long>(window_w) * screen_height <= static_cast<long long>(window_h) * screen_width) {
        box.w = window_w;
        box.h =
            std::max(1, static_cast<int>(static_cast<long long>(window_w) * screen_height / screen_width));
    } else {
        box.h = window_h;
        box.w =
            std::max(1, static_cast<int>(static_cast<long long>(window_h) * screen_width / screen_height));
    }
    box.x = (window_w - box.w) / 2;
    box.y = (window_h - box.h) / 2;
    return box;
}

// Takes the centre of the window pixel, moves it into the box, scales it to the picture and floors
// it. With the box {240, 0, 1440, 1080}, wx = 240 gives 0.5 × 640 / 1440 → 0 and wx = 1679 gives
// 1439.5 × 640 / 1440 ≈ 639.8 → 639. A pointer in a bar (wx = 0) lands below 0 and is clamped onto
// the picture's edge.
point window_to_picture(const letterbox &box, int wx, int wy) {
    const double px = std::floor((wx - box.x + 0.5) * screen_width / box.w);
    const double py = std::floor((wy - box.y + 0.5) * screen_height / box.h);
    return {static_cast<int>(std::clamp(px, 0.0, screen_width - 1.0)),
            static_cast<int>(std::clamp(py, 0.0, screen_height - 1.0))};
}

// Scales the picture pixel's centre into the box and floors it. With the box at x = 240 and w =
// 1440, px = 0 gives 0.5 × 1440 / 640 = 1.125 → 241, which window_to_picture maps back to 0. When
// the box is smaller than the picture, two picture pixels can give the same window pixel.
point picture_to_window(const letterbox &box, int px, int py) {
    return {box.x + static_cast<int>(std::floor((px + 0.5) * box.w / screen_width)),
            box.y + static_cast<int>(std::floor((py + 0.5) * box.h / screen_height))};
}

namespace {

// Assumes F1 to F11 have consecutive codes, as the F1 to F12 range in function_key does.
constexpr int key_f11 = key_f1 + 10;

// Keys named by what they do, the same on every keyboard layout.
int function_key(SDL_Keycode k) {
    // Returns 0 for any key it has no name for, which virtual_key then tries by position. Keypad
    // Enter gives the same code as Return, so it also works in Alt+Enter.
    switch (k) {
        case SDLK_BACKSPACE:
            return key_backspace;
        case SDLK_TAB:
            return key_tab;
        case SDLK_RETURN:
            return key_return;
        case SDLK_KP_ENTER:
            return key_return;
        case SDLK_PAUSE:
            return key_pause;
        case SDLK_CAPSLOCK:
            return key_caps_lock;
        case SDLK_ESCAPE:
            return key_escape;
        case SDLK_SPACE:
            return key_space;
        case SDLK_PAGEUP:
            return key_page_up;
        case SDLK_PAGEDOWN:
            return key_page_down;
        case SDLK_END:
            return key_end;
        case SDLK_HOME:
            return key_home;
        case SDLK_LEFT:
            return key_arrow_left;
        case SDLK_UP:
            return key_arrow_up;
        case SDLK_RIGHT:
            return key_arrow_right;
        case SDLK_DOWN:
            return key_arrow_down;
        case SDLK_PRINTSCREEN:
            return key_print_screen;
        case SDLK_INSERT:
            return key_insert;
        case SDLK_DELETE:
            return key_delete;
        case SDLK_LGUI:
            return key_left_windows;
        case SDLK_RGUI:
            return key_right_windows;
        case SDLK_APPLICATION:
            return key_application;
        case SDLK_KP_MULTIPLY:
            return key_numpad_multiply;
        case SDLK_KP_PLUS:
            return key_numpad_add;
        case SDLK_KP_MINUS:
            return key_numpad_subtract;
        case SDLK_KP_PERIOD:
            return key_numpad_decimal;
        case SDLK_KP_DIVIDE:
            return key_numpad_divide;
        case SDLK_NUMLOCKCLEAR:
            return key_num_lock;
        case SDLK_SCROLLLOCK:
            return key_scroll_lock;
        case SDLK_LSHIFT:
            return key_left_shift;
        case SDLK_RSHIFT:
            return key_right_shift;
        case SDLK_LCTRL:
            return key_left_ctrl;
        case SDLK_RCTRL:
            return key_right_ctrl;
        case SDLK_LALT:
            return key_left_alt;
        case SDLK_RALT:
            return key_right_alt;
        case SDLK_SEMICOLON:
            return key_semicolon;
        case SDLK_EQUALS:
            return key_equals;
        case SDLK_COMMA:
            return key_comma;
        case SDLK_MINUS:
            return key_minus;
        case SDLK_PERIOD:
            return key_period;
        case SDLK_SLASH:
            return key_slash;
        case SDLK_BACKQUOTE:
            return key_backquote;
        case SDLK_LEFTBRACKET:
            return key_left_bracket;
        case SDLK_BACKSLASH:
            return key_backslash;
        case SDLK_RIGHTBRACKET:
            return key_right_bracket;
        case SDLK_QUOTE:
            return key_quote;
        default:
            break;
    }
    // SDL's F1 to F12 and F13 to F24 lie in two separate blocks, so each block is offset from its
    // own first key.
    if (k >= SDLK_F1 && k <= SDLK_F12) return key_f1 + (k - SDLK_F1);
    if (k >= SDLK_F13 && k <= SDLK_F24) return key_f13 + (k - SDLK_F13);
    // SDL puts keypad 0 after keypad 9, so 1 to 9 are offset from keypad 0 plus one and 0 is
    // handled alone.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return key_numpad_0 + 1 + (k - SDLK_KP_1);
    if (k == SDLK_KP_0) return key_numpad_0;
    return 0;
}

}  // namespace

// Tries the layout's keycode first (letters, digits, then named keys) and only then the physical
// position. Lowercase SDL letters become uppercase codes: SDLK_q gives 'Q'.
int virtual_key(const SDL_Keysym &key) {
    const SDL_Keycode k = key.sym;
    // Letters and digits follow the layout, as the virtual-key codes do.
    if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
    if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
    if (const int code = function_key(k); code != 0) return code;
    // A layout whose letter keys type other scripts still gets codes, from the key's position.
    const SDL_Scancode s = key.scancode;
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
    // The scancodes run 1 to 9 and then 0, like the keyboard's top row, so 0 is matched alone.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
    if (s == SDL_SCANCODE_0) return '0';
    return 0;
}

// The numbers returned index mouse_held_, which holds four bits, and take() drops a 0.
int mouse_button_number(int sdl_button) {
    switch (sdl_button) {
        case SDL_BUTTON_LEFT:
            return mouse_left;
        case SDL_BUTTON_RIGHT:
            return mouse_right;
        case SDL_BUTTON_MIDDLE:
            return mouse_middle;
        default:
            return 0;
    }
}

// Negative readings are divided by 32768 and positive ones by 32767, so -32768 gives -1.0 and
// 32767 gives +1.0 exactly.
float axis_value(Sint16 raw) {
    if (raw < 0) return static_cast<float>(raw) / 32768.0f;
    return static_cast<float>(raw) / 32767.0f;
}

// The last warp's window pixel belongs to the old box, so it is dropped.
void event_translator::set_window_size(int w, int h) {
    box_ = fit_picture(w, h);
    last_warp_.reset();
}

// std::exchange returns the flag and clears it, so requests that arrive before the next call are
// reported only once.
bool event_translator::take_close_request() { return std::exchange(close_pending_, false); }

bool event_translator::take_window_switch() { return std::exchange(switch_pending_, false); }

// The target is clamped first: asking for (700, -5) warps to (639, 0), and that pair is what a
// matching motion will read back.
event_translator::warp event_translator::warp_pointer(int px, int py) {
    const point inside{std::clamp(px, 0, screen_width - 1), std::clamp(py, 0, screen_height - 1)};
    last_warp_ = warp{picture_to_window(box_, inside.x, inside.y), inside};
    return *last_warp_;
}

// The first motion that lands anywhere else clears the warp, so the pointer's later return to that
// pixel is mapped as usual. In a 320 x 240 window, picture x 100 and 101 both map to window x 50,
// which maps back to 101. Without the stored warp, a warp to 100 would read back as 101.
void event_translator::pointer_at(int wx, int wy) {
    // The motion that a move of the pointer produces reads back as the position asked for, even
    // where the window is smaller than the picture and two picture pixels share one window pixel.
    if (last_warp_ && last_warp_->window.x == wx && last_warp_->window.y == wy) {
        input_mouse_position(last_warp_->picture.x, last_warp_->picture.y);
        return;
    }
    last_warp_.reset();
    const point p = window_to_picture(box_, wx, wy);
    input_mouse_position(p.x, p.y);
}

void event_translator::key(const SDL_KeyboardEvent &e) {
    // Auto-repeat is dropped, so the core sees one press per physical press.
    if (e.repeat != 0) return;
    const int code = virtual_key(e.keysym);
    if (code <= 0 || code >= static_cast<int>(keys_held_.size())) return;
    const bool down = e.state == SDL_PRESSED;
    // The window's own keys: Alt+Enter (either Alt, either Enter) and F11. Their release is theirs too,
    // unless the key was already held for the game when the switch began.
    const bool alt = keys_held_[key_left_alt] || keys_held_[key_right_alt] || (e.keysym.mod & KMOD_ALT) != 0;
    if ((code == key_return && alt) || code == key_f11) {
        if (down) switch_pending_ = true;
        // A press of the switch key is swallowed. Its release still reaches the game only if the
        // game saw the press: for example, Return pressed alone and then released while Alt is
        // down.
        if (down || !keys_held_[code]) return;
    }
    keys_held_[code] = down;
    input_key(code, down);
}

// Keys and buttons released while another window has the focus never reach us: let go of them now.
void event_translator::lose_focus() {
    // Code 0 and button 0 are never set, because key() and take() drop them before marking
    // anything held.
    for (std::size_t k = 0; k < keys_held_.size(); ++k) {
        if (keys_held_[k]) input_key(static_cast<int>(k), false);
    }
    keys_held_.reset();
    for (std::size_t b = 0; b < mouse_held_.size(); ++b) {
        if (mouse_held_[b]) input_mouse_button(static_cast<int>(b), false);
    }
    mouse_held_.reset();
}

// Restored and maximised both end minimisation, and shown and exposed both end hiding. Either kind
// of size event fits the box to the new size.
void event_translator::window_event(const SDL_WindowEvent &e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            lose_focus();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            minimised_ = true;
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            minimised_ = false;
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            hidden_ = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
            hidden_ = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            set_window_size(e.data1, e.data2);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            close_pending_ = true;
            break;
        default:
            break;
    }
}

// SDL_QUIT and a window close event both set the same flag, so take_close_request reports them
// once. Event types not listed here are ignored.
void event_translator::take(const SDL_Event &e) {
    switch (e.type) {
        case SDL_QUIT:
            close_pending_ = true;
            break;
        case SDL_WINDOWEVENT:
            window_event(e.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(e.key);
            break;
        case SDL_MOUSEMOTION:
            pointer_at(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // A click lands where it happened, even if no motion came before it.
            pointer_at(e.button.x, e.button.y);
            const int b = mouse_button_number(e.button.button);
            if (b == 0) break;
            const bool down = e.button.state == SDL_PRESSED;
            mouse_held_[b] = down;
            input_mouse_button(b, down);
            break;
        }
        default:
            break;
    }
}

}  // namespace platform::sdl
