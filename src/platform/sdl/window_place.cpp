/*
 * Turns a window rectangle into five integer keys and back, and moves a rectangle onto the screens
 * it is given. Reading checks only that the size is positive, so a position may lie off every
 * screen until fit_to_screens has run. Fitting compares window and screen edges directly, so both
 * must use the same coordinates; it passes the fullscreen flag through unchanged.
 */
#include "platform/sdl/window_place.hpp"

#include <algorithm>

#include "platform/kv_store.hpp"

namespace pellavo::sdl {

namespace {

constexpr const char* kX = "pellavo.window.x";
constexpr const char* kY = "pellavo.window.y";
constexpr const char* kW = "pellavo.window.w";
constexpr const char* kH = "pellavo.window.h";
constexpr const char* kFull = "pellavo.window.fullscreen";  // 1 full screen, 2 windowed

int overlap(const WindowPlace& p, const DisplayRect& s) {
    const int w = std::min(p.x + p.w, s.x + s.w) - std::max(p.x, s.x);
    const int h = std::min(p.y + p.h, s.y + s.h) - std::max(p.y, s.y);
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

WindowPlace fit_to_screens(WindowPlace p, const std::vector<DisplayRect>& screens) {
    std::vector<DisplayRect> usable;
    for (const DisplayRect& s : screens)
        if (s.w > 0 && s.h > 0) usable.push_back(s);
    if (usable.empty()) return p;
    // The screen holding most of the window, if enough of it lies there.
    const DisplayRect* on = nullptr;
    int best = 0;
    for (const DisplayRect& s : usable) {
        const int a = overlap(p, s);
        // Strictly greater, so the earlier screen wins a tie, and a window overlapping none leaves
        // on null.
        if (a > best) {
            best = a;
            on = &s;
        }
    }
    auto enough = [&p](const DisplayRect& s) {
        const int w = std::min(p.x + p.w, s.x + s.w) - std::max(p.x, s.x);
        const int h = std::min(p.y + p.h, s.y + s.h) - std::max(p.y, s.y);
        // A window narrower or lower than the margin need only show its whole self. At x 1880 on a
        // 1920-wide screen at 0, a 1280-wide window shows 40 columns, under 64, and is recentred.
        return w >= std::min(kOnScreenMargin, p.w) && h >= std::min(kOnScreenMargin, p.h);
    };
    const bool keep_place = on && enough(*on);
    const DisplayRect& s = keep_place ? *on : usable.front();
    // The minimum yields to a smaller screen, because std::clamp needs its low bound no greater
    // than its high one.
    p.w = std::clamp(p.w, std::min(kMinWindowW, s.w), s.w);
    p.h = std::clamp(p.h, std::min(kMinWindowH, s.h), s.h);
    if (keep_place) {
        // Wholly on that screen.
        p.x = std::clamp(p.x, s.x, s.x + s.w - p.w);
        p.y = std::clamp(p.y, s.y, s.y + s.h - p.h);
    } else {
        p.x = s.x + (s.w - p.w) / 2;
        p.y = s.y + (s.h - p.h) / 2;
    }
    return p;
}

bool read_window_place(const KeyValueStore& store, WindowPlace& out) {
    if (!store.has_key(kW) || !store.has_key(kH)) return false;
    WindowPlace p;
    p.x = store.get_int(kX);
    p.y = store.get_int(kY);
    p.w = store.get_int(kW);
    p.h = store.get_int(kH);
    p.fullscreen = store.get_int(kFull) == 1;
    // Rejected before out is assigned, so the caller's value survives a false return.
    if (p.w <= 0 || p.h <= 0) return false;
    out = p;
    return true;
}

void write_window_place(KeyValueStore& store, const WindowPlace& p) {
    KeyValueStore::Transaction batch(store);
    store.set_int(kX, p.x);
    store.set_int(kY, p.y);
    store.set_int(kW, p.w);
    store.set_int(kH, p.h);
    store.set_int(kFull, p.fullscreen ? 1 : 2);
}

}  // namespace pellavo::sdl
