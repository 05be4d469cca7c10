/*
 * Turns SDL events into calls on the engine's input and focus functions, and carries out the
 * window's own actions. handle_event() converts pointer positions to reference units and keys to
 * names, and its false answer ends the loop. Two globals hold the window's geometry: g_windowed
 * while the window covers its display by hand, g_last_windowed for its last ordinary place.
 * restore_window_place() comes before the events, as it resets the first and fills the second;
 * store_window_place() then writes the windowed geometry even when the run ends in full screen.
 */
#include "platform/sdl/host_events.hpp"

#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/kv_store.hpp"
#include "platform/log.hpp"
#include "platform/notifications.hpp"
#include "platform/sdl/sdl_draw.hpp"
#include "platform/sdl/view_math.hpp"
#include "platform/sdl/window_place.hpp"

namespace pellavo::sdl {

namespace {

// The engine's name for a key: what game code binds its keys to.
KeyPress key_press(const SDL_Keysym& k) {
    KeyPress p;
    p.ctrl = (k.mod & (KMOD_CTRL | KMOD_GUI)) != 0;  // the command key counts as Control
    p.shift = (k.mod & KMOD_SHIFT) != 0;
    p.alt = (k.mod & KMOD_ALT) != 0;
    switch (k.sym) {
        case SDLK_ESCAPE:
            p.name = "escape";
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            p.name = "enter";
            break;
        case SDLK_SPACE:
            p.name = "space";
            break;
        case SDLK_TAB:
            p.name = "tab";
            break;
        case SDLK_LEFT:
            p.name = "left";
            break;
        case SDLK_RIGHT:
            p.name = "right";
            break;
        case SDLK_UP:
            p.name = "up";
            break;
        case SDLK_DOWN:
            p.name = "down";
            break;
        case SDLK_BACKSPACE:
            p.name = "backspace";
            break;
        case SDLK_PAGEUP:
            p.name = "pageup";
            break;
        case SDLK_PAGEDOWN:
            p.name = "pagedown";
            break;
        default:
            // SDL's key codes for letters and digits are their ASCII values, so the cast gives "a"
            // or "7". Letters stay lower case with Shift held; p.shift tells the difference.
            if ((k.sym >= SDLK_a && k.sym <= SDLK_z) || (k.sym >= SDLK_0 && k.sym <= SDLK_9))
                p.name = std::string(1, static_cast<char>(k.sym));
            // Other keys have no name: they only count as "some key".
    }
    return p;
}

// Window points -> renderer pixels (they differ on high-DPI screens).
float pixels_per_point(SDL_Window* w, SDL_Renderer* r) {
    int ww = 0, wh = 0, rw = 0, rh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GetRendererOutputSize(r, &rw, &rh);
    // 2000 pixels across 1000 points give 2. A window without width gives 1 rather than a division
    // by zero.
    return ww > 0 ? static_cast<float>(rw) / ww : 1.f;
}

// Full screen and back. Without a window manager the desktop's full screen is asked for and
// never happens (SDL reports it done all the same); the window then covers its display itself,
// borderless, and gets its old place and size back on the next press. A window manager is known
// by the frame it draws around the window.
struct WindowedPlace {
    bool covering = false;
    // Filled in when covering begins; these mean something only while `covering` is true.
    int x = 0, y = 0, w = 0, h = 0;
};
WindowedPlace g_windowed;
// The window's place and size the last time it was neither in full screen nor covering.
WindowPlace g_last_windowed;

bool full_screen_now(SDL_Window* window) {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains the plain full-screen bit, so the mask matches either
    // kind of SDL full screen.
    return g_windowed.covering || (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void note_windowed_place(SDL_Window* window) {
    // Full-screen and minimised geometry is left out, so the last ordinary place survives until
    // the window is ordinary again.
    if (full_screen_now(window) || (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0) return;
    SDL_GetWindowPosition(window, &g_last_windowed.x, &g_last_windowed.y);
    SDL_GetWindowSize(window, &g_last_windowed.w, &g_last_windowed.h);
}

std::vector<DisplayRect> screens_present() {
    std::vector<DisplayRect> out;
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        // Usable bounds leave out task bars and docks; the full bounds are asked for only when
        // those fail. A display that gives neither is left out of the list.
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0)
            out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

void toggle_full_screen(SDL_Window* window) {
    if (g_windowed.covering) {
        // Cleared before the window changes, so the move and size events that follow are noted as
        // an ordinary place.
        g_windowed.covering = false;
        SDL_SetWindowBordered(window, SDL_TRUE);
        SDL_SetWindowSize(window, g_windowed.w, g_windowed.h);
        SDL_SetWindowPosition(window, g_windowed.x, g_windowed.y);
        return;
    }
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        if (SDL_SetWindowFullscreen(window, 0) != 0)
            log_warning(std::string("desktop: full screen: ") + SDL_GetError());
        return;
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    // A frame of zero on all four sides counts as no window manager, the same as a failed call.
    const bool managed = SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
                         (top > 0 || left > 0 || bottom > 0 || right > 0);
    // When SDL refuses full screen, control falls through and the window covers the display by
    // hand.
    if (managed && SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) return;
    SDL_Rect display{};
    const int index = SDL_GetWindowDisplayIndex(window);
    // A negative index means SDL could not tell the display, so the first one is used.
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) != 0) {
        log_warning(std::string("desktop: full screen: ") + SDL_GetError());
        return;
    }
    // Sets `covering` and leaves the rest 0; the place and size are read before the window is
    // touched, as they are what the next press restores.
    WindowedPlace place{true};
    SDL_GetWindowPosition(window, &place.x, &place.y);
    SDL_GetWindowSize(window, &place.w, &place.h);
    // Stored before the window is changed: the place events this causes then find it covering and
    // leave g_last_windowed alone.
    g_windowed = place;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, display.x, display.y);
    SDL_SetWindowSize(window, display.w, display.h);
}

}  // namespace

void restore_window_place(SDL_Window* window, bool restore) {
    g_windowed = {};
    // Gives store_window_place() something to write even if no stored place is found and the
    // window never moves.
    note_windowed_place(window);
    // Without `restore` the window is neither moved nor shown here.
    if (!restore) return;
    WindowPlace place;
    const bool known = read_window_place(prefs(), place);
    if (known) {
        // The screens may have changed since the place was stored, so it is fitted to those
        // present now.
        place = fit_to_screens(place, screens_present());
        SDL_SetWindowSize(window, place.w, place.h);
        SDL_SetWindowPosition(window, place.x, place.y);
        g_last_windowed = place;
        log_debug("desktop: window at " + std::to_string(place.x) + "," + std::to_string(place.y) + " " +
                  std::to_string(place.w) + "x" + std::to_string(place.h) +
                  (place.fullscreen ? ", full screen" : "") + ", as the last run left it");
    }
    // Shown only after it has been sized and placed, so it does not appear elsewhere first. Full
    // screen follows, so that the covering way can save this place to return to.
    SDL_ShowWindow(window);
    if (known && place.fullscreen && !full_screen_now(window)) toggle_full_screen(window);
}

void store_window_place(SDL_Window* window) {
    WindowPlace p = g_windowed.covering
                        ? WindowPlace{g_windowed.x, g_windowed.y, g_windowed.w, g_windowed.h, true}
                        : g_last_windowed;
    // Overrides the flag from either source with the window's state now.
    p.fullscreen = full_screen_now(window);
    // An empty size means no place was noted, and what is stored already is kept.
    if (p.w > 0 && p.h > 0) write_window_place(prefs(), p);
}

bool handle_event(const SDL_Event& e, SDL_Window* window, SDL_Renderer* renderer, const Drawer& drawer) {
    // Mouse events come in window points, while the viewport is in renderer pixels, so the scale
    // is passed along. Both are asked for at each event and so follow a resize or a move to
    // another screen.
    auto to_ref = [&](int x, int y) {
        return window_to_reference(drawer.viewport(), Vec2{static_cast<float>(x), static_cast<float>(y)},
                                   pixels_per_point(window, renderer));
    };
    switch (e.type) {
        case SDL_QUIT:
            notify_focus(false);  // leaving counts as losing the focus
            return false;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                notify_focus(false);
                return false;
            }
            if (e.window.event == SDL_WINDOWEVENT_MOVED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                note_windowed_place(window);
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
                notify_focus(false);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                notify_focus(true);
            break;
        case SDL_KEYDOWN:
            // A held key counts once: its repeats match none of these branches. F11 and Ctrl+Q are
            // used up here and do not reach the engine as keys.
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                toggle_full_screen(window);
            } else if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI)) != 0 &&
                       !e.key.repeat) {
                return false;  // Ctrl+Q quits like closing the window
            } else if (!e.key.repeat) {
                input_key(key_press(e.key.keysym));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) input_pointer_down(to_ref(e.button.x, e.button.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) input_pointer_up(to_ref(e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            // Sent whether or not a button is held.
            input_pointer_move(to_ref(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEWHEEL: {  // towards the user or to the right is forward
            // SDL gives y as negative towards the user, so one notch that way is 0 - (-1) = 1,
            // forward. A flipped wheel reports both axes negated, and `flip` turns them back.
            int flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1, x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            if (e.wheel.x != 0 || e.wheel.y != 0)
                input_wheel(to_ref(x, y), static_cast<float>(flip * (e.wheel.x - e.wheel.y)));
            break;
        }
        default:
            break;
    }
    return true;
}

}  // namespace pellavo::sdl
