#pragma once
// The window's size, place and full-screen state, kept in the key-value store between runs and
// fitted back onto the screens present at the next start (a screen unplugged since, a smaller
// one). The fitting is plain geometry, tested without a window.
#include <vector>

namespace pellavo {
class KeyValueStore;
}

namespace pellavo::sdl {

struct DisplayRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct WindowPlace {
    int x = 0, y = 0, w = 0, h = 0;  // the window's place and size when not in full screen
    bool fullscreen = false;
};

inline constexpr int kMinWindowW = 480, kMinWindowH = 270;
// How much of the window must lie on a screen to count as on it (a title bar's worth).
inline constexpr int kOnScreenMargin = 64;

// The place to open at: the stored one when enough of it is on a screen, no larger than that
// screen (and no smaller than the minimum); else the same size centred on the first screen.
WindowPlace fit_to_screens(WindowPlace p, const std::vector<DisplayRect>& screens);

// From the store; false when nothing was stored yet (or it makes no sense).
bool read_window_place(const KeyValueStore& store, WindowPlace& out);
void write_window_place(KeyValueStore& store, const WindowPlace& p);

}  // namespace pellavo::sdl
