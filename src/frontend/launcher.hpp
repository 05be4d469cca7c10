#pragma once
// The launcher scene: the logo comes in on the table, the profile is read on the first frame,
// and four seconds after start the player goes on to the menu, or straight into level 1 when
// they have never won a level. Any tap or key starts the closing at once; so does a returning
// player (one whose save file was there), as soon as the profile is read. Either way the next
// scene loads only once the circle has shut.
#include <array>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace frontend {

inline constexpr const char* kLauncherScene = "Launcher";

// Covers everything outside the circle inscribed in its object's rectangle; scenes animate the
// rectangle's size to open and close. The renderer has no clipping, so the outside is built from
// flat quads.
//
// On the world layer (the launcher, which has no canvas) the quads are sprites: upright bands
// outside the circle's bounding square, and inside it short quads whose inner edges are tangent
// to the circle (a polygon of kEdges sides, which reads as a circle). Canvases draw over every
// sprite, so a scene with a screen bar or dialogs uses the UI layer: the quads are images on the
// mask's own canvas, drawn over every other canvas. UI images are upright rectangles, so the
// circle's edge is a fine staircase: rows where the edge is steep, columns where it is flat, so no
// step is longer than `band`.
class CircleMask : public pellavo::Component {
  public:
    static constexpr int kEdges = 64;
    enum class Layer { world, ui };
    // Sorting order of the UI layer's canvas: over the bars, offers and dialogs.
    static constexpr int kCanvasOrder = 1000;

    CircleMask() = default;
    explicit CircleMask(Layer l) : layer(l) {}

    Layer layer = Layer::world;
    // Circle diameter in layout units per layout unit of the rectangle's width: how large a
    // given mask size looks is scene content, the sizes the transitions animate to are not.
    float diameter_per_unit = 5.3f;
    pellavo::Color color = pellavo::Color::black();
    int sorting_order = 100;          // world layer: the sprites' order
    int canvas_order = kCanvasOrder;  // UI layer: the canvas's order
    float band = 3;                   // UI layer: row and column thickness, layout units

    void awake() override;
    void update() override { layout(); }
    // Due when what the quads follow (the rectangle, the camera, the settings) moved since the
    // last layout.
    double update_due_in() const override;
    // Places the quads for the rectangle as it is now (update does this every frame).
    void layout();
    // Radius of the open circle in world units.
    float radius() const;
    // UI layer: the canvas that carries the quads (null on the world layer).
    pellavo::GameObject* canvas() const { return canvas_.get(); }

  private:
    void build();
    void layout_world();
    void layout_ui();

    // What the last layout followed.
    std::array<float, 19> laid_out_for() const;
    std::optional<std::array<float, 19>> laid_out_;

    Layer built_ = Layer::world;
    std::vector<pellavo::Ref<pellavo::SpriteRenderer>> sides_;
    std::vector<pellavo::Ref<pellavo::SpriteRenderer>> edges_;
    pellavo::Ref<pellavo::GameObject> canvas_;
    // UI layer, grown on demand; each with its image, looked up once (laid out every frame).
    struct Quad {
        pellavo::Ref<pellavo::RectTransform> rect;
        pellavo::Ref<pellavo::Image> image;
    };
    std::vector<Quad> quads_;
};

// Controller of the launcher scene.
class LauncherScript : public pellavo::Component {
  public:
    // Scene object settings.
    pellavo::Ref<pellavo::GameObject> logo;       // the logo picture
    pellavo::Ref<pellavo::RectTransform> mask;    // the circle mask
    pellavo::Ref<pellavo::SpriteRenderer> image;  // full-screen picture faded in when closing

    LauncherScript(pellavo::Ref<pellavo::GameObject> logo_, pellavo::Ref<pellavo::RectTransform> mask_,
                   pellavo::Ref<pellavo::SpriteRenderer> image_)
        : logo(logo_), mask(mask_), image(image_) {}

    // Created: the opening animation starts.
    void awake() override;
    // First frame: the services and the profile.
    void start() override;
    // A tap or a key skips the rest: the closing starts at once.
    void update() override;
    double update_due_in() const override { return std::numeric_limits<double>::infinity(); }

  private:
    void Close();
    // Loads the next scene (once).
    void GoOn();

    bool loaded_ = false;
    bool closing_ = false;
    bool gone_ = false;
};

// Where the launcher goes when it closes: "MainMenu" once the player has won a level, else
// "area_1".
std::string launcher_next_scene();

// Builds the launcher's objects (what the registered scene runs).
void build_launcher_scene();
void register_launcher_scene();

// Run at every boot after the engine reset, by both hosts: the profile follows the engine's data
// directory and starts as at process start. A run that starts straight in a scene reads the
// profile at once, as the launcher would have; otherwise the launcher reads it.
void boot_profile(bool straight_into_scene);

}  // namespace frontend
