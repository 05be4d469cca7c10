/*
 * Works out where anchored rectangles land on the canvas, and runs the widgets and the tap search
 * that depend on them. No layout is cached: each query recurses up the parents and folds their
 * scales into one offset-and-scale map, so a changed ancestor shows in the next call. The slider
 * and the tap search read the final scaled rectangle, while the grid and the size setter work with
 * unscaled ones. Value setters store the new state first, then run a copy of the listener list.
 * The grid uses one pass both to place its cells and to tell whether placing them would change
 * anything.
 */
#include "platform/ui.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pellavo {

namespace {
constexpr Rect kCanvasRect{0, 0, Camera::kReferenceWidth, Camera::kReferenceHeight};

// p_canvas = offset + scale * p_local (componentwise): how a rectangle's own space maps onto the
// canvas once the local scales of it and its ancestors are applied about their pivots.
struct Map {
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    Vec2 apply(Vec2 p) const { return {offset.x + scale.x * p.x, offset.y + scale.y * p.y}; }
};

// The two stay apart so that children anchor to the unscaled rectangle and scale is applied once,
// at the end, by mapped().
struct Layout {
    Rect rect;  // unscaled, in the parent's space
    Map map;    // from that space to the canvas, this rectangle's own scale included
};

// Nearest RectTransform above obj; a canvas root ends the walk (its rectangle is the canvas).
const RectTransform* parent_rect_of(const GameObject& obj) {
    if (obj.get_component<Canvas>()) return nullptr;
    // An object with neither component is stepped over, and its local scale does not enter the
    // layout.
    for (Transform* p = obj.transform().parent(); p; p = p->parent()) {
        GameObject& g = p->game_object();
        if (auto* rt = g.get_component<RectTransform>()) return rt;
        if (g.get_component<Canvas>()) return nullptr;
    }
    return nullptr;
}

Layout layout_of(const RectTransform& rt) {
    const GameObject& obj = rt.game_object();
    if (obj.get_component<Canvas>()) return {kCanvasRect, {}};
    Rect parent = kCanvasRect;
    Map map;
    if (const RectTransform* p = parent_rect_of(obj)) {
        Layout pl = layout_of(*p);
        parent = pl.rect;
        map = pl.map;
    }
    // Anchors are fractions of the parent, and size_delta is added to their span. In a parent 1920
    // wide at x 0, anchors 0.25 and 0.75 give 480 and 1440; a size_delta.x of -100 then makes the
    // width 860.
    Vec2 amin{parent.x + rt.anchor_min.x * parent.width, parent.y + rt.anchor_min.y * parent.height};
    Vec2 amax{parent.x + rt.anchor_max.x * parent.width, parent.y + rt.anchor_max.y * parent.height};
    Vec2 size{amax.x - amin.x + rt.size_delta.x, amax.y - amin.y + rt.size_delta.y};
    Vec2 ref{amin.x + (amax.x - amin.x) * rt.pivot.x, amin.y + (amax.y - amin.y) * rt.pivot.y};
    Vec2 pivot_pt = ref + rt.anchored_position;
    Rect r{pivot_pt.x - size.x * rt.pivot.x, pivot_pt.y - size.y * rt.pivot.y, size.x, size.y};
    // Own scale about the pivot, then the parents' map.
    Vec3 s = obj.transform().local_scale();
    // Scaling about the pivot is pivot + s * (p - pivot), rewritten as offset plus scale. With the
    // pivot at 960 and s = 2 the offset is -960, so 960 stays put and 1060 goes to 1160.
    Map own{{pivot_pt.x * (1 - s.x), pivot_pt.y * (1 - s.y)}, {s.x, s.y}};
    Map combined{map.apply(own.offset), {map.scale.x * own.scale.x, map.scale.y * own.scale.y}};
    return {r, combined};
}

Rect mapped(const Rect& r, const Map& m) {
    // A negative scale swaps the corners, so the minimum and the absolute difference keep the
    // origin at the lower left and the size non-negative.
    Vec2 a = m.apply({r.x, r.y});
    Vec2 b = m.apply({r.x + r.width, r.y + r.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Vec2 anchor_span(const RectTransform& rt) {
    Rect parent = kCanvasRect;
    if (const RectTransform* p = parent_rect_of(rt.game_object())) parent = layout_of(*p).rect;
    return {(rt.anchor_max.x - rt.anchor_min.x) * parent.width,
            (rt.anchor_max.y - rt.anchor_min.y) * parent.height};
}
}  // namespace

// ---- RectTransform -------------------------------------------------------------------------

Rect RectTransform::rect() const {
    Layout l = layout_of(*this);
    return mapped(l.rect, l.map);
}

Rect RectTransform::local_rect() const { return layout_of(*this).rect; }

Vec2 RectTransform::offset_min() const {
    // The lower-left corner relative to the anchor_min corner. The anchors' span cancels out of
    // this sum, so the parent's size is not needed.
    return {anchored_position.x - size_delta.x * pivot.x, anchored_position.y - size_delta.y * pivot.y};
}

Vec2 RectTransform::offset_max() const {
    return {anchored_position.x + size_delta.x * (1 - pivot.x),
            anchored_position.y + size_delta.y * (1 - pivot.y)};
}

void RectTransform::set_offset_min(Vec2 v) {
    // Moves the lower-left corner and keeps offset_max. With pivot 0.5, size_delta 100 and
    // position 0, changing -50 to -30 gives d = 20, size_delta 80 and position 10; the upper
    // offset is still 10 + 40 = 50.
    Vec2 d = v - offset_min();
    size_delta = size_delta - d;
    anchored_position = anchored_position + Vec2{d.x * (1 - pivot.x), d.y * (1 - pivot.y)};
}

void RectTransform::set_offset_max(Vec2 v) {
    Vec2 d = v - offset_max();
    size_delta = size_delta + d;
    anchored_position = anchored_position + Vec2{d.x * pivot.x, d.y * pivot.y};
}

// Sets the unscaled size for the present anchors and parent, so set the anchors first. Stretched
// across a 1920 wide parent, a width of 1800 is stored as -120.
void RectTransform::set_size(Vec2 s) { size_delta = s - anchor_span(*this); }

Vec3 RectTransform::world_center() const {
    return layout_to_world(rect().center(), transform().position().z);
}

void RectTransform::stretch() {
    anchor_min = {0, 0};
    anchor_max = {1, 1};
    anchored_position = {0, 0};
    size_delta = {0, 0};
}

void RectTransform::place(Vec2 anchor, Vec2 pivot_, Vec2 position, Vec2 size) {
    // Equal anchors have no span, so size_delta below is the size itself.
    anchor_min = anchor_max = anchor;
    pivot = pivot_;
    anchored_position = position;
    size_delta = size;
}

// ---- Widgets -------------------------------------------------------------------------------

void Button::click() {
    if (!interactable) return;
    // A listener may change the list (or destroy the button): run a copy.
    auto listeners = on_click;
    for (auto& f : listeners)
        if (f) f();
}

void Toggle::set_is_on(bool on, bool notify) {
    if (on == is_on_) return;
    if (on) {
        // Must be set before the others are switched off: each of them looks for another toggle
        // that is on, and would refuse to go off in a group that may not be empty. Their listeners
        // also run before this toggle's own.
        is_on_ = true;
        if (group)
            for (Toggle* other : group->toggles())
                if (other != this && other->is_on_) other->set_is_on(false, notify);
    } else {
        // A group that may not be empty keeps its last toggle on.
        if (group && !group->allow_switch_off) {
            bool another_on = false;
            for (Toggle* other : group->toggles())
                if (other != this && other->is_on_) another_on = true;
            if (!another_on) return;
        }
        is_on_ = false;
    }
    if (GameObject* g = graphic.get()) g->set_active(is_on_);
    if (notify) {
        auto listeners = on_value_changed;
        // Copied so that the remaining listeners get the same value even if one of them flips or
        // destroys the toggle.
        bool value = is_on_;
        for (auto& f : listeners)
            if (f) f(value);
    }
}

void Toggle::on_tap() {
    if (interactable) set_is_on(!is_on_);
}

void Toggle::start() {
    // set_is_on returns early when nothing changes, so the graphic is matched to the initial state
    // here.
    if (GameObject* g = graphic.get()) g->set_active(is_on_);
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    // Searches the whole world on each call and does not check whether a toggle is active or
    // enabled.
    for (GameObject* g : World::current().objects())
        for (auto& c : g->components())
            if (auto* t = dynamic_cast<Toggle*>(c.get()); t && t->group == this) out.push_back(t);
    return out;
}

void Slider::set_value(float v, bool notify) {
    float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
    // std::clamp lets NaN through, and NaN equals nothing, so it would be stored and reported as a
    // change.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (whole_numbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    if (notify) {
        auto listeners = on_value_changed;
        for (auto& f : listeners)
            if (f) f(v);
    }
}

void Slider::tap_at(Vec2 layout_point) {
    auto* rt = game_object().get_component<RectTransform>();
    if (!rt) return;
    Rect r = rt->rect();
    if (r.width <= 0) return;
    // Clamping holds the end value when a drag leaves the rectangle. With r.x = 100 and width 400,
    // x = 300 gives 0.5, which is 5 in a range of 0 to 10.
    float frac = std::clamp((layout_point.x - r.x) / r.width, 0.0f, 1.0f);
    set_value(min_value + frac * (max_value - min_value));
}

namespace {
bool same(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
}  // namespace

void GridLayout::apply() { arrange(true); }

double GridLayout::update_due_in() const {
    // Laid out as it would be: nothing to do until a cell, the rectangle or a setting changes.
    return const_cast<GridLayout*>(this)->arrange(false) ? 0 : std::numeric_limits<double>::infinity();
}

bool GridLayout::arrange(bool write) {
    auto* own = game_object().get_component<RectTransform>();
    if (!own) return false;
    std::vector<RectTransform*> cells;
    Transform& t = transform();
    for (int i = 0; i < t.child_count(); ++i) {
        GameObject& g = t.child(i)->game_object();
        // Skipped children leave no gap: a cell's place comes from its index among those kept.
        if (!g.active_self() || g.destroyed()) continue;
        if (auto* rt = g.get_component<RectTransform>()) cells.push_back(rt);
    }
    const int n = static_cast<int>(cells.size());
    Rect r = own->local_rect();
    float inner_w = r.width - padding.left - padding.right;
    float inner_h = r.height - padding.top - padding.bottom;
    int count = std::max(1, constraint_count);
    int cols = 1;
    if (constraint == Constraint::fixed_columns) {
        cols = count;
    } else if (constraint == Constraint::fixed_rows) {
        // Division rounded up: 7 cells in 3 rows need (7 + 2) / 3 = 3 columns.
        cols = std::max(1, (n + count - 1) / count);
    } else if (cell_size.x + spacing.x > 0) {
        // A small slack, so spacing worked out to fill the width exactly still fits.
        cols = std::max(
            1, static_cast<int>(std::floor((inner_w + spacing.x + 1e-3f) / (cell_size.x + spacing.x))));
    } else {
        cols = std::max(1, n);
    }
    // cols is the row length used for placing, columns the number really occupied. With room for 5
    // but 3 cells, the block is 3 wide, so alignment centres what is there.
    const int columns = n == 0 ? 0 : std::min(cols, n);
    const int rows = n == 0 ? 0 : (n + cols - 1) / cols;
    bool differs = columns != columns_ || rows != rows_;
    if (write) {
        columns_ = columns;
        rows_ = rows;
    }
    float block_w = columns * cell_size.x + std::max(0, columns - 1) * spacing.x;
    float block_h = rows * cell_size.y + std::max(0, rows - 1) * spacing.y;
    float left = padding.left + (inner_w - block_w) * child_alignment.x;
    // This distance runs down from the top while child_alignment.y runs up, hence the 1 - y: an
    // alignment of 1 puts all the spare height below the block.
    float top = padding.top + (inner_h - block_h) * (1 - child_alignment.y);
    for (int k = 0; k < n; ++k) {
        RectTransform* c = cells[k];
        float x = left + (k % cols) * (cell_size.x + spacing.x);
        float y = top + (k / cols) * (cell_size.y + spacing.y);  // down from the top edge
        // Measured from the parent's upper-left corner with y up, so going down is negative. A
        // cell 100 high at y = 110 with pivot 0.5 gets -(110 + 50) = -160.
        const Vec2 at{x + cell_size.x * c->pivot.x, -(y + cell_size.y * (1 - c->pivot.y))};
        if (!write) {
            const Vec2 corner{0, 1};
            // Exact comparison works because a settled cell holds the result of this same
            // arithmetic.
            if (!same(c->anchor_min, corner) || !same(c->anchor_max, corner) ||
                !same(c->size_delta, cell_size) || !same(c->anchored_position, at))
                return true;
            continue;
        }
        c->anchor_min = c->anchor_max = {0, 1};
        c->size_delta = cell_size;
        c->anchored_position = at;
    }
    return differs;
}

// ---- Conversions and hits ------------------------------------------------------------------

Vec3 layout_to_world(Vec2 l, float z) {
    return {(l.x - Camera::kReferenceWidth / 2) / Camera::kUnitsPerWorld,
            (l.y - Camera::kReferenceHeight / 2) / Camera::kUnitsPerWorld, z};
}

Vec2 world_to_layout(Vec3 w) {
    return {w.x * Camera::kUnitsPerWorld + Camera::kReferenceWidth / 2,
            w.y * Camera::kUnitsPerWorld + Camera::kReferenceHeight / 2};
}

Canvas* canvas_of(const GameObject& obj) {
    for (const Transform* t = &obj.transform(); t; t = t->parent())
        if (auto* c = t->game_object().get_component<Canvas>()) return c;
    return nullptr;
}

namespace {
// Depth-first in child order: the draw order, so the last hit is the one on top. A nested
// canvas is its own tree and is left to its own turn.
void collect_hits(GameObject& g, Vec2 p, bool root, Graphic*& top) {
    if (!g.active_in_hierarchy()) return;
    if (!root && g.get_component<Canvas>()) return;
    if (auto* rt = g.get_component<RectTransform>()) {
        Graphic* here = nullptr;
        for (auto& c : g.components())
            if (auto* gr = dynamic_cast<Graphic*>(c.get()); gr && gr->raycast_target && gr->enabled())
                here = gr;
        // Only this object's own rectangle is tested; children are visited even when it misses, so
        // one that sticks out of its parent can still be hit.
        if (here && rt->rect().contains(p)) top = here;
    }
    Transform& t = g.transform();
    for (int i = 0; i < t.child_count(); ++i) collect_hits(t.child(i)->game_object(), p, false, top);
}
}  // namespace

Graphic* ui_hit(Vec2 layout_point) {
    std::vector<Canvas*> canvases;
    for (GameObject* g : World::current().objects())
        if (auto* c = g->get_component<Canvas>(); c && c->is_active_and_enabled()) canvases.push_back(c);
    // Drawn last is on top: higher sorting order, then the later canvas.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sorting_order > b->sorting_order; });
    for (std::size_t i = 0; i < canvases.size();) {
        // Within one sorting order the later canvas is drawn over the earlier.
        std::size_t j = i;
        while (j < canvases.size() && canvases[j]->sorting_order == canvases[i]->sorting_order) ++j;
        // Runs from j - 1 down to i. For sorting orders 5, 5, 0 the canvases are tried as 1, 0, 2;
        // this relies on the stable sort keeping equal orders in world order.
        for (std::size_t k = j; k-- > i;) {
            Graphic* top = nullptr;
            collect_hits(canvases[k]->game_object(), layout_point, true, top);
            if (top) return top;
        }
        i = j;
    }
    return nullptr;
}

}  // namespace pellavo
