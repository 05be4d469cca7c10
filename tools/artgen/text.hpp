// Text as coverage masks from the DejaVu fonts, placed by their ink box.
#pragma once

#include <string>

#include "raster.hpp"

namespace art {

enum class Font { Sans, SansBold, SerifBold };

struct TextMask {
    Mask mask;                                             // coverage, origin at (0, 0)
    float ink_x0 = 0, ink_y0 = 0, ink_x1 = 0, ink_y1 = 0;  // ink box within the mask
    float ink_w() const { return ink_x1 - ink_x0; }
    float ink_h() const { return ink_y1 - ink_y0; }
};

bool text_init(std::string& error);
void text_quit();

// Text rendered so that its ink is `ink_height` px tall (cap height for capitals).
TextMask text_by_height(Font f, const std::string& utf8, float ink_height);
TextMask text_by_size(Font f, const std::string& utf8, int point_size);

// Draws text with the centre of its ink box at (cx, cy), optionally squeezed horizontally
// and rotated about that centre.
void draw_text(Image& img, const TextMask& t, float cx, float cy, const Paint& paint, float sx = 1,
               float radians = 0, Blend mode = Blend::Over);
// Same, as an image layer (white-free: colour from paint) for shadows and effects.
Image text_layer(int w, int h, const TextMask& t, float cx, float cy, const Paint& paint, float sx = 1,
                 float radians = 0);

}  // namespace art
