/*
 * Holds the current screen area beside a default that reset_screen_area restores, and parses a
 * safe area from text.
 */
#include "platform/screen.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

namespace pellavo {

namespace {
ScreenArea g_default;
ScreenArea g_now;
}  // namespace

float screen_width() { return g_now.width; }
Rect screen_safe_area() { return g_now.safe; }
void set_screen_area(const ScreenArea& area) { g_now = area; }
void set_default_screen_area(const ScreenArea& area) { g_default = g_now = area; }
void reset_screen_area() { g_now = g_default; }

// Takes exactly four finite numbers: "0,40,1920,1000" is accepted, while a trailing comma or a
// zero width is refused. On failure out keeps its old value.
bool parse_safe_area(const char* text, Rect& out) {
    if (!text) return false;
    float v[4];
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        char* end = nullptr;
        v[i] = std::strtof(p, &end);
        if (end == p || !std::isfinite(v[i])) return false;
        p = end;
        if (i < 3) {
            if (*p != ',') return false;
            ++p;
        }
    }
    if (*p != '\0' || v[2] <= 0 || v[3] <= 0) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace pellavo
