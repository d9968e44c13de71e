// Windows: the end of the session as the game's window hears of it, and the parent's console.
#include "platform/sdl/sdl_windows.h"

#include <cstdio>
#include <utility>

#if defined(_WIN32)
#include <SDL_syswm.h>
#include <windows.h>
#endif

namespace platform::sdl {
namespace {

std::function<void()> &session_end() {
    static std::function<void()> end;
    return end;
}
bool ending = false;

}  // namespace

void set_session_end(std::function<void()> end) { session_end() = std::move(end); }
bool session_ending() { return ending; }

#if defined(_WIN32)
namespace {

HWND watched = nullptr;
WNDPROC sdl_procedure = nullptr;

// Runs before SDL's own procedure. The session's end is a message sent to the window, not posted, so
// SDL's message hook never sees it. Once this returns from WM_ENDSESSION the system may end the process
// at any moment: the game ends here, before returning.
LRESULT CALLBACK session_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // w is FALSE when a program refused and the session goes on; so does the game then.
    if (message == WM_ENDSESSION && w != FALSE && !std::exchange(ending, true) && session_end())
        session_end()();
    return CallWindowProcW(sdl_procedure, window, message, w, l);
}

}  // namespace

void watch_session(SDL_Window *window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WINDOWS) return;
    watched = info.info.win.window;
    sdl_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(watched, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&session_procedure)));
    if (sdl_procedure == nullptr) watched = nullptr;
}

void unwatch_session() {
    if (watched != nullptr)
        SetWindowLongPtrW(watched, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sdl_procedure));
    watched = nullptr;
    sdl_procedure = nullptr;
}

void attach_parent_console() {
    // A stream already led to a file, a pipe or a console stays as it is.
    const bool out_nowhere = GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_UNKNOWN;
    const bool err_nowhere = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_UNKNOWN;
    if ((!out_nowhere && !err_nowhere) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (out_nowhere) std::freopen("CONOUT$", "w", stdout);
    if (err_nowhere) std::freopen("CONOUT$", "w", stderr);
}

#else

void watch_session(SDL_Window *) {}
void unwatch_session() {}
void attach_parent_console() {}

#endif

}  // namespace platform::sdl
