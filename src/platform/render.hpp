#pragma once
// What is drawn: sprites in the world and the camera that looks at them. Hosts read these; the
// headless host draws nothing.
#include <memory>
#include <string>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace pellavo {

// An image by resource path ("Textures/Cards/back_0"). Pixel size comes from the art manifest.
struct SpriteAsset {
    std::string path;
    int width = 100;
    int height = 100;
    float pixels_per_unit = 100;
    Vec2 pivot{0.5f, 0.5f};
    Vec2 world_size() const { return {width / pixels_per_unit, height / pixels_per_unit}; }
};
using Sprite = std::shared_ptr<const SpriteAsset>;

// A sprite drawn as a quad in the object's 3D transform. Only the front face is drawn, so a quad
// turned 180 degrees about y vanishes and the sprite behind it (back to back) shows.
// Order: sorting_order, then depth (farther first, larger z is farther), then creation.
class SpriteRenderer final : public Component {
  public:
    Sprite sprite;
    Color color = Color::white();
    int sorting_order = 0;
    bool flip_x = false;
    bool flip_y = false;
    // Drawn size in world units; zero means the sprite's own size.
    Vec2 size{};
    // How the colour's alpha is read: as opacity (default), or as the amount of a highlight
    // tint laid over an opaque sprite (card faces use this).
    enum class AlphaMode { opacity, highlight } alpha_mode = AlphaMode::opacity;

    Vec2 draw_size() const;
    std::unique_ptr<Component> clone() const override { return std::make_unique<SpriteRenderer>(*this); }
};

// Orthographic camera looking down +z at the card plane. Reference screen 1920x1080 layout units,
// 100 layout units per world unit, so the view is 19.2 x 10.8 world units around the camera.
struct Camera {
    Vec2 position{0, 0};
    float half_height = 5.4f;
    float aspect = 16.0f / 9.0f;
    static constexpr float kReferenceWidth = 1920;
    static constexpr float kReferenceHeight = 1080;
    static constexpr float kUnitsPerWorld = 100;

    // Reference-screen point (origin top-left, y down, like a mouse) <-> world point.
    Vec2 screen_to_world(Vec2 screen) const;
    Vec2 world_to_screen(Vec2 world) const;
};

Camera& main_camera();

}  // namespace pellavo
