// Polled input: hit counts and held states of keys, mouse buttons and joystick buttons, the pointer
// and the joystick axes. Backends feed events in; the game's queries read and clear the counts. The
// input tape records what the backends feed, frame by frame, or plays a recording back in its place.
#include <algorithm>
#include <utility>

#include "platform/core/core.h"

namespace platform {
namespace {

template <std::size_t N>
void feed_button(std::array<button_picture, N> &bank, int index, bool down) {
    if (index < 0 || index >= static_cast<int>(N)) return;
    button_picture &b = bank[static_cast<std::size_t>(index)];
    if (down && !b.down) ++b.hits;
    b.down = down;
}

template <std::size_t N>
int take_hits(std::array<button_picture, N> &bank, int index) {
    if (index < 0 || index >= static_cast<int>(N)) return 0;
    return std::exchange(bank[static_cast<std::size_t>(index)].hits, 0);
}

template <std::size_t N>
bool held(const std::array<button_picture, N> &bank, int index) {
    return index >= 0 && index < static_cast<int>(N) && bank[static_cast<std::size_t>(index)].down;
}

template <std::size_t N>
void flush(std::array<button_picture, N> &bank) {
    for (button_picture &b : bank) b.hits = 0;
}

// The game's input, and while a recording plays, the input of whoever watches it.
input_picture &state() {
    static input_picture s;
    return s;
}

input_picture &viewer() {
    static input_picture s;
    return s;
}

struct tape_state {
    enum class mode { off, recording, playing };
    mode now = mode::off;
    int frame = 0;  // frames presented since the tape began
    std::vector<taped_event> events;
    std::size_t next = 0;        // playing: the first event not yet fed
    int inactive_left = 0;       // playing: queries of window_inactive still to answer "inactive"
    bool close_pending = false;  // playing: close_requested answers true once
    bool pointer_bounded = false;
    bool moving_for_game = false;  // the game's own move_mouse is with the backend
    bool between_frames = false;   // the frame loop's pass has ended, the next present has not come
    // Recording: this frame's move and axis events, which later ones of the frame overwrite.
    int marks_frame = -1;
    bool marks_between = false;
    std::optional<std::size_t> frame_move;
    std::array<std::optional<std::size_t>, 2> frame_axis;
};

tape_state &tape() {
    static tape_state t;
    return t;
}

// Where a backend's input goes: to the game, or to the viewer while a recording plays.
input_picture &fed() { return tape().now == tape_state::mode::playing ? viewer() : state(); }

// Whether the event changes anything the game can read: a key, button or axis it has no place for
// does not.
bool reaches_game(const input_event &e) {
    const input_picture &s = state();
    switch (e.what) {
        case input_event::kind::key:
            return e.a >= 0 && e.a < static_cast<int>(s.keys.size());
        case input_event::kind::mouse_button:
            return e.a >= 0 && e.a < static_cast<int>(s.mouse.size());
        case input_event::kind::joy_button:
            return e.a >= 0 && e.a < static_cast<int>(s.joy.size());
        case input_event::kind::joy_axis:
            return e.a == 0 || e.a == 1;
        default:
            return true;
    }
}

// Tapes a backend's event. Nothing reads the pointer or an axis between the events taken in at one place
// (with a frame's picture, or between frames), so only the last position and the last reading of each
// axis there are kept (in the place of the first), and a move to where the pointer is already is none; a
// pulled-out pad sets the axes, so readings before it stay apart from those after.
void note(const input_event &e) {
    tape_state &t = tape();
    if (t.now != tape_state::mode::recording) return;
    if (t.marks_frame != t.frame || t.marks_between != t.between_frames) {
        t.marks_frame = t.frame;
        t.marks_between = t.between_frames;
        t.frame_move.reset();
        t.frame_axis = {};
    }
    if (!reaches_game(e)) return;
    std::optional<std::size_t> *mark = nullptr;
    if (e.what == input_event::kind::move) {
        mark = &t.frame_move;
        if (!*mark && e.a == state().pointer_x && e.b == state().pointer_y) return;
    } else if (e.what == input_event::kind::joy_axis && (e.a == 0 || e.a == 1)) {
        mark = &t.frame_axis[static_cast<std::size_t>(e.a)];
    } else if (e.what == input_event::kind::joy_gone) {
        t.frame_axis = {};
    }
    if (mark && *mark) {
        t.events[**mark].event = e;
        return;
    }
    if (mark) *mark = t.events.size();
    t.events.push_back({t.frame, e, t.between_frames});
}

void apply(input_picture &s, const input_event &e) {
    using k = input_event::kind;
    auto press = [&](auto &bank) {
        if (e.b == -1) {
            feed_button(bank, e.a, true);
            feed_button(bank, e.a, false);
        } else {
            feed_button(bank, e.a, e.b == 1);
        }
    };
    switch (e.what) {
        case k::key:
            press(s.keys);
            break;
        case k::mouse_button:
            press(s.mouse);
            break;
        case k::joy_button:
            press(s.joy);
            break;
        case k::move:
            s.pointer_x = e.a;
            s.pointer_y = e.b;
            break;
        case k::joy_axis:
            // Only the first stick is read; a further axis (a second stick, a throttle) must not move it.
            if (e.a == 0) s.axis_x = e.value;
            if (e.a == 1) s.axis_y = e.value;
            break;
        case k::joy_gone:
            // The pad on port 0 was pulled out: the axes at rest, no button held, no press left over.
            for (button_picture &b : s.joy) b = {};
            s.axis_x = 0;
            s.axis_y = 0;
            break;
        case k::inactive:
        case k::close:
            break;  // the window's, not the input's
    }
}

// Feeds the recorded events up to the current frame; those that came between frames after it only when
// `with_between` (the frame's pass has ended).
void feed_recorded(bool with_between) {
    tape_state &t = tape();
    for (; t.next < t.events.size(); ++t.next) {
        const taped_event &r = t.events[t.next];
        if (r.frame > t.frame || (r.frame == t.frame && r.between_frames && !with_between)) break;
        const input_event &e = r.event;
        if (e.what == input_event::kind::inactive)
            t.inactive_left += e.a;
        else if (e.what == input_event::kind::close)
            t.close_pending = true;
        else
            apply(state(), e);
    }
}

// A backend's event: to the game (and the tape, while recording) or to the viewer.
void take_in(const input_event &e) {
    if (!tape().moving_for_game) note(e);
    apply(fed(), e);
}

}  // namespace

void input_key(int code, bool down) { take_in({input_event::kind::key, code, down ? 1 : 0}); }
void input_mouse_button(int button, bool down) {
    take_in({input_event::kind::mouse_button, button, down ? 1 : 0});
}
void input_mouse_position(int x, int y) { take_in({input_event::kind::move, x, y}); }
void input_joy_button(int button, bool down) {
    take_in({input_event::kind::joy_button, button, down ? 1 : 0});
}
void input_joy_axis(int axis, float value) { take_in({input_event::kind::joy_axis, axis, 0, value}); }
void input_joy_gone() { take_in({input_event::kind::joy_gone}); }

void feed_input(const input_event &e) {
    if (e.what == input_event::kind::inactive || e.what == input_event::kind::close) return;
    take_in(e);
}

void reset_input() {
    state() = input_picture{};
    viewer() = input_picture{};
    tape() = tape_state{};
}

input_picture input_now() { return state(); }
void restore_input(const input_picture &p) { state() = p; }

void start_taping() {
    tape() = tape_state{};
    tape().now = tape_state::mode::recording;
    tape().between_frames = true;  // a recording starts after a pass of the frame loop
}

std::vector<taped_event> stop_taping() {
    std::vector<taped_event> events = std::move(tape().events);
    tape() = tape_state{};
    return events;
}

void play_tape(std::vector<taped_event> events, bool pointer_bounded) {
    tape() = tape_state{};
    tape_state &t = tape();
    t.now = tape_state::mode::playing;
    t.events = std::move(events);
    t.pointer_bounded = pointer_bounded;
    viewer() = input_picture{};
    feed_recorded(true);  // what came before the first frame
}

int tape_frame() { return tape().frame; }

void tape_frame_begins() {
    tape_state &t = tape();
    if (t.now == tape_state::mode::off) return;
    ++t.frame;
    t.between_frames = false;
}

void tape_frame_presented() {
    if (tape().now == tape_state::mode::playing) feed_recorded(false);
}

void tape_frame_ended() {
    tape_state &t = tape();
    if (t.now == tape_state::mode::recording) t.between_frames = true;
    if (t.now == tape_state::mode::playing) feed_recorded(true);
}

std::optional<bool> tape_window_inactive() {
    tape_state &t = tape();
    if (t.now != tape_state::mode::playing) return std::nullopt;
    if (t.inactive_left == 0) return false;
    --t.inactive_left;
    return true;
}

std::optional<bool> tape_close_requested() {
    tape_state &t = tape();
    if (t.now != tape_state::mode::playing) return std::nullopt;
    return std::exchange(t.close_pending, false);
}

void tape_window_answers(bool inactive, bool close) {
    tape_state &t = tape();
    if (t.now != tape_state::mode::recording) return;
    if (inactive) {
        // One event for the whole wait: the count of queries that answered "inactive".
        if (!t.events.empty() && t.events.back().frame == t.frame &&
            t.events.back().event.what == input_event::kind::inactive)
            ++t.events.back().event.a;
        else
            t.events.push_back({t.frame, {input_event::kind::inactive, 1}});
    }
    if (close) t.events.push_back({t.frame, {input_event::kind::close}});
}

int viewer_key_hit(int code) { return take_hits(viewer().keys, code); }
bool viewer_key_down(int code) { return held(viewer().keys, code); }

}  // namespace platform

using platform::state;

int mouse_x() { return state().pointer_x; }
int mouse_y() { return state().pointer_y; }
int mouse_hit(int button) { return platform::take_hits(state().mouse, button); }
bool mouse_down(int button) { return platform::held(state().mouse, button); }
void flush_mouse() { platform::flush(state().mouse); }

void move_mouse(int x, int y) {
    platform::tape_state &t = platform::tape();
    if (t.now == platform::tape_state::mode::playing) {
        // The recording's pointer moves as the recording backend's did; the viewer's stays theirs.
        if (t.pointer_bounded) {
            x = std::clamp(x, 0, platform::screen_width - 1);
            y = std::clamp(y, 0, platform::screen_height - 1);
        }
        state().pointer_x = x;
        state().pointer_y = y;
        return;
    }
    state().pointer_x = x;
    state().pointer_y = y;
    // Where the backend puts the pointer in answer is the game's own doing, replayed by the bound, not
    // input to record.
    t.moving_for_game = true;
    platform::active_backend().warp_pointer(x, y);
    t.moving_for_game = false;
}

int key_hit(int code) { return platform::take_hits(state().keys, code); }
bool key_down(int code) { return platform::held(state().keys, code); }
void flush_keys() { platform::flush(state().keys); }

float joy_x(int port) { return port == 0 ? state().axis_x : 0.0f; }
float joy_y(int port) { return port == 0 ? state().axis_y : 0.0f; }
int joy_hit(int button, int port) { return port == 0 ? platform::take_hits(state().joy, button) : 0; }
bool joy_down(int button, int port) { return port == 0 && platform::held(state().joy, button); }
