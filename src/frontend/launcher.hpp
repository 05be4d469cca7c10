#pragma once
// The launcher scene: the logo comes in on the table, the profile is read on the first frame,
// and four seconds after start the player goes on to the menu, or straight into level 1 when
// they have never won a level.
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
// flat quads: upright bands outside the circle's bounding square, and inside it short quads whose
// inner edges are tangent to the circle (a polygon of kEdges sides, which reads as a circle).
class CircleMask : public pellavo::Component {
public:
    static constexpr int kEdges = 64;

    // Circle diameter in layout units per layout unit of the rectangle's width: how large a
    // given mask size looks is scene content, the sizes the transitions animate to are not.
    float diameter_per_unit = 5.3f;
    pellavo::Color color = pellavo::Color::black();
    int sorting_order = 100;

    void awake() override;
    void update() override { layout(); }
    // Places the quads for the rectangle as it is now (update does this every frame).
    void layout();
    // Radius of the open circle in world units.
    float radius() const;

private:
    std::vector<pellavo::Ref<pellavo::SpriteRenderer>> sides_;
    std::vector<pellavo::Ref<pellavo::SpriteRenderer>> edges_;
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

private:
    void Close();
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
