// Shared pieces of the art generator: the job list and the card drawing helpers.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "raster.hpp"
#include "shapes.hpp"
#include "text.hpp"

namespace art {

struct Job {
    std::string path;  // relative to the assets directory
    std::function<Image()> draw;
};

void add_card_jobs(std::vector<Job>& jobs);
void add_obstacle_jobs(std::vector<Job>& jobs);
void add_ui_jobs(std::vector<Job>& jobs);
void add_goal_jobs(std::vector<Job>& jobs);
void add_menu_jobs(std::vector<Job>& jobs);
void add_howto_jobs(std::vector<Job>& jobs);
void add_tutorial_jobs(std::vector<Job>& jobs);
void add_skin_jobs(std::vector<Job>& jobs);

constexpr int kCardW = 240, kCardH = 336;
constexpr float kCardR = 16;

Col suit_color(int suit);
Paint suit_paint(int suit, float y0, float y1);  // gentle top-to-bottom gradient
// A blank card: border, paper with soft inner shading, transparent corners.
Image card_base(Col paper_top = hex(0xFFFEFA), Col paper_bottom = hex(0xF3F0E6), Col border = hex(0x9C978C));
Path card_outline();  // the card's rounded rectangle
// Suit symbol of height ~2*s centred at (x, y), optionally upside down.
void draw_suit(Image& img, int suit, float x, float y, float s, bool flipped = false);
void draw_suit(Image& img, int suit, float x, float y, float s, const Paint& paint, bool flipped = false);
// Fills with an outline grown around the union of the shape.
void fill_outlined(Image& img, const Path& p, const Paint& fill, Col outline, float width);
// A drop shadow of `layer` under it, then the layer.
void draw_with_shadow(Image& dst, const Image& layer, float dx, float dy, float blur, Col color);
// Keeps only what lies inside the card shape (centred in img).
void clip_to_card(Image& img);
// Alpha grown by r px (max over a disc), tinted: outlines for text and layers.
Image grown(const Image& layer, float r, Col color);

Image draw_face(int suit, int rank);
Image draw_back(int index);

}  // namespace art
