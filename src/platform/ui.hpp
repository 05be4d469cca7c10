#pragma once
// Screen layout: rectangles anchored in their parent's rectangle, and the widgets drawn in them.
//
// Layout units: the canvas is the 1920x1080 reference screen, origin at its lower-left corner,
// y up. 100 layout units make one world unit, and the canvas covers exactly the camera's view,
// so a layout point p sits at world ((p.x - 960) / 100, (p.y - 540) / 100).
#include <functional>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"

namespace pellavo {

// Root of a UI tree. Canvases draw over the world, lower sorting_order first.
class Canvas final : public Component {
  public:
    int sorting_order = 0;
    std::unique_ptr<Component> clone() const override { return std::make_unique<Canvas>(*this); }
};

class RectTransform final : public Component {
  public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{};   // pivot's offset from the anchor reference point
    Vec2 size_delta{100, 100};  // size minus the anchors' span

    // The rectangle in canvas layout units, from the parent chain (a RectTransform parent, else
    // the whole canvas). The object's Transform local scale scales it about its pivot.
    Rect rect() const;
    // The rectangle before any scale, in the space the parent's rectangle lays out in.
    Rect local_rect() const;
    Vec2 size() const {
        Rect r = rect();
        return {r.width, r.height};
    }
    Vec2 offset_min() const;
    Vec2 offset_max() const;
    void set_offset_min(Vec2 v);
    void set_offset_max(Vec2 v);
    void set_size(Vec2 s);  // keeps the pivot in place
    // Edge insets from the anchors: left and bottom are the lower-left offset, right and top the
    // upper-right offset negated (so positive insets move the edges inward).
    void set_left(float left) { set_offset_min({left, offset_min().y}); }
    void set_right(float right) { set_offset_max({-right, offset_max().y}); }
    void set_top(float top) { set_offset_max({offset_max().x, -top}); }
    void set_bottom(float bottom) { set_offset_min({offset_min().x, bottom}); }
    // Centre of the rectangle in world units.
    Vec3 world_center() const;
    // Fills the parent.
    void stretch();
    // Places the rectangle at one point of the parent's: anchored there, its own pivot at
    // `position` from it, `size` big.
    void place(Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size);
    std::unique_ptr<Component> clone() const override { return std::make_unique<RectTransform>(*this); }
};

// Base of everything drawn in a rectangle. raycast_target: catches taps (and blocks the world).
class Graphic : public Component {
  public:
    Color color = Color::white();
    bool raycast_target = true;
};

class Image final : public Graphic {
  public:
    enum class Type { simple, sliced, filled };
    enum class FillMethod { horizontal, vertical, radial360 };
    Sprite sprite;
    Type type = Type::simple;
    FillMethod fill_method = FillMethod::horizontal;
    float fill_amount = 1;
    bool preserve_aspect = false;
    float slice_border = 0;  // layout units kept unscaled at each edge when sliced
    std::unique_ptr<Component> clone() const override { return std::make_unique<Image>(*this); }
};

// Text in a rectangle (UI) or, on an object without RectTransform, at the object's position in
// the world (font_size then counts in layout units, scaled with the object).
class Text final : public Graphic {
  public:
    enum class Align { left, center, right };
    std::string text;
    float font_size = 36;
    bool bold = false;
    Align align = Align::center;
    Color outline = Color::clear();  // alpha 0: no outline
    int sorting_order = 0;           // used for world text
    Text() { raycast_target = false; }
    std::unique_ptr<Component> clone() const override { return std::make_unique<Text>(*this); }
};

// Tap target on a rectangle; fires on release inside it. Scales a little while pressed.
class Button : public Component {
  public:
    bool interactable = true;
    std::vector<std::function<void()>> on_click;
    void add_listener(std::function<void()> f) { on_click.push_back(std::move(f)); }
    void remove_all_listeners() { on_click.clear(); }
    void click();  // what a tap does: runs the listeners if interactable
    void on_tap() override { click(); }
};

class ToggleGroup;

class Toggle : public Component {
  public:
    bool interactable = true;
    ToggleGroup* group = nullptr;
    std::vector<std::function<void(bool)>> on_value_changed;
    Ref<GameObject> graphic;  // shown while on
    bool is_on() const { return is_on_; }
    void set_is_on(bool on, bool notify = true);
    void on_tap() override;
    void start() override;

  private:
    bool is_on_ = false;
};

class ToggleGroup : public Component {
  public:
    bool allow_switch_off = false;
    std::vector<Toggle*> toggles() const;
};

// Follows drags too: the value tracks the pointer.
class Slider : public Component, public DragHandler {
  public:
    float min_value = 0, max_value = 1;
    bool whole_numbers = false;
    std::vector<std::function<void(float)>> on_value_changed;
    float value() const { return value_; }
    void set_value(float v, bool notify = true);
    // A tap at layout x within the rectangle sets the value.
    void tap_at(Vec2 layout_point);
    void on_begin_drag(Vec2) override {}
    void on_drag(Vec2 p) override { tap_at(p); }
    void on_end_drag(Vec2 p) override { tap_at(p); }

  private:
    float value_ = 0;
};

// Lays out the active children (those with a RectTransform) in a grid of equal cells, row by
// row from the top left, every frame. The block of cells sits in the padded rectangle at
// child_alignment ({0, 1} top left, {0.5, 0.5} centred). Flexible: as many columns as fit the
// padded width; otherwise constraint_count fixes the columns or the rows.
class GridLayout : public Component {
  public:
    struct Padding {
        float left = 0, right = 0, top = 0, bottom = 0;
    };
    enum class Constraint { flexible, fixed_columns, fixed_rows };
    Padding padding;
    Vec2 cell_size{100, 100};
    Vec2 spacing{0, 0};
    Constraint constraint = Constraint::flexible;
    int constraint_count = 1;
    Vec2 child_alignment{0, 1};

    void apply();                             // now, instead of at the next update
    int columns() const { return columns_; }  // of the last layout
    int rows() const { return rows_; }
    void update() override { apply(); }
    double update_due_in() const override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<GridLayout>(*this); }

  private:
    // Lays the cells out (write) or tells whether doing so would change anything.
    bool arrange(bool write);
    int columns_ = 0, rows_ = 0;
};

// Layout point (lower-left origin, y up) <-> world point, and reference-screen point (top-left
// origin, y down) <-> layout point.
Vec3 layout_to_world(Vec2 layout, float z = 0);
Vec2 world_to_layout(Vec3 world);
inline Vec2 screen_to_layout(Vec2 s) { return {s.x, 1080.0f - s.y}; }
inline Vec2 layout_to_screen(Vec2 l) { return {l.x, 1080.0f - l.y}; }

// The canvas that holds obj (nearest ancestor with a Canvas), or null for world objects.
Canvas* canvas_of(const GameObject& obj);

// The topmost raycast-target graphic of an active canvas under a layout point, or null.
Graphic* ui_hit(Vec2 layout_point);

}  // namespace pellavo
