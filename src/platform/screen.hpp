#pragma once
// The screen as the game sees it: its width in pixels and its safe area (the part clear of
// cut-outs and rounded corners), in pixels from the lower-left corner. A desktop window has no
// cut-outs, so by default the safe area is the whole 1920 x 1080 view; the desktop's
// --safe-area option and the automation's set_safe_area give another one.
#include "platform/math.hpp"

namespace pellavo {

struct ScreenArea {
    float width = 1920;
    Rect safe{0, 0, 1920, 1080};
    friend bool operator==(const ScreenArea& a, const ScreenArea& b) {
        return a.width == b.width && a.safe.x == b.safe.x && a.safe.y == b.safe.y &&
               a.safe.width == b.safe.width && a.safe.height == b.safe.height;
    }
};

float screen_width();
Rect screen_safe_area();
void set_screen_area(const ScreenArea& area);
// What a boot goes back to: the whole view unless the host set another default.
void set_default_screen_area(const ScreenArea& area);
void reset_screen_area();

// "x,y,w,h" (numbers, w and h above 0) into a rectangle; false for anything else.
bool parse_safe_area(const char* text, Rect& out);

}  // namespace pellavo
