#include "platform/physics.hpp"

#include <algorithm>
#include <cmath>

namespace pellavo {

namespace {
// Live colliders, oldest first. Creation indexes only grow, so appending keeps the order.
struct Registry {
    std::vector<Collider2D*> colliders;
    std::uint64_t next_index = 0;
};
Registry& registry() {
    // Never destroyed: colliders may still unregister while the world is torn down at exit.
    static Registry* r = new Registry;
    return *r;
}

void register_collider(Collider2D* c) { registry().colliders.push_back(c); }

void unregister_collider(Collider2D* c) {
    auto& v = registry().colliders;
    auto it =
        std::lower_bound(v.begin(), v.end(), c->creation_index(),
                         [](const Collider2D* a, std::uint64_t idx) { return a->creation_index() < idx; });
    if (it != v.end() && *it == c)
        v.erase(it);
    else
        v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float len2 = dot(ab, ab);
    float t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).length();
}

// A collider's shape on the card plane: its centre and its local x and y axes after the object's
// full 3D transform, flattened onto x, y. A card turned face down (180 degrees about y) thus
// keeps the footprint it shows on screen.
struct Frame {
    Vec2 center, ax, ay;
    float z;
};

Frame frame_of(const Collider2D& c) {
    const Transform& t = c.transform();
    Vec3 s = t.lossy_scale();
    Quat r = t.rotation();
    Vec3 centre = t.transform_point({c.offset.x, c.offset.y, 0});
    Vec3 ax = r * Vec3{s.x, 0, 0};
    Vec3 ay = r * Vec3{0, s.y, 0};
    return {centre.xy(), ax.xy(), ay.xy(), centre.z};
}

bool in_mask(const Collider2D& c, int mask) {
    int layer = c.game_object().layer();
    return layer >= 0 && layer < 32 && ((static_cast<unsigned>(mask) >> layer) & 1u);
}

// Local coordinates (in units of the half axes) of p in a parallelogram frame, or false when the
// frame is flat.
bool to_local(const Frame& f, Vec2 p, float& u, float& v) {
    float det = f.ax.x * f.ay.y - f.ax.y * f.ay.x;
    if (std::fabs(det) < 1e-12f) return false;
    Vec2 d = p - f.center;
    u = (d.x * f.ay.y - d.y * f.ay.x) / det;
    v = (f.ax.x * d.y - f.ax.y * d.x) / det;
    return true;
}
}  // namespace

Collider2D::Collider2D() : creation_index_(++registry().next_index) { register_collider(this); }

Collider2D::Collider2D(const Collider2D& o)
    : Component(o), offset(o.offset), is_trigger(o.is_trigger), creation_index_(++registry().next_index) {
    register_collider(this);
}

Collider2D::~Collider2D() { unregister_collider(this); }

bool CircleCollider2D::overlaps_circle(Vec2 center, float r) const {
    Frame f = frame_of(*this);
    Vec3 s = transform().lossy_scale();
    float world_r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
    return (center - f.center).length() <= world_r + r;
}

bool CircleCollider2D::contains_point(Vec2 p) const { return overlaps_circle(p, 0); }

bool BoxCollider2D::contains_point(Vec2 p) const {
    Frame f = frame_of(*this);
    float u, v;
    if (!to_local(f, p, u, v)) return false;
    constexpr float eps = 1e-5f;
    return std::fabs(u) <= size.x / 2 + eps && std::fabs(v) <= size.y / 2 + eps;
}

bool BoxCollider2D::overlaps_circle(Vec2 center, float r) const {
    Frame f = frame_of(*this);
    Vec2 hx = f.ax * (size.x / 2), hy = f.ay * (size.y / 2);
    Vec2 c0 = f.center - hx - hy, c1 = f.center + hx - hy, c2 = f.center + hx + hy, c3 = f.center - hx + hy;
    float u, v;
    if (to_local(f, center, u, v) && std::fabs(u) <= size.x / 2 && std::fabs(v) <= size.y / 2) return true;
    float d = std::min({segment_distance(center, c0, c1), segment_distance(center, c1, c2),
                        segment_distance(center, c2, c3), segment_distance(center, c3, c0)});
    return d <= r + 1e-6f;
}

std::vector<Collider2D*> overlap_circle_all(Vec2 center, float radius, int layer_mask) {
    std::vector<Collider2D*> out;
    for (Collider2D* c : registry().colliders) {
        // is_active_and_enabled also rules out colliders not (yet) on an object.
        if (!c->is_active_and_enabled() || !in_mask(*c, layer_mask)) continue;
        if (c->overlaps_circle(center, radius)) out.push_back(c);
    }
    return out;
}

Collider2D* collider_at_point(Vec2 p, int layer_mask) {
    Collider2D* best = nullptr;
    float best_z = 0;
    for (Collider2D* c : registry().colliders) {
        if (!c->is_active_and_enabled() || !in_mask(*c, layer_mask)) continue;
        if (!c->contains_point(p)) continue;
        float z = frame_of(*c).z;
        // Later colliders are newer, so "<=" lets the newest win a tie.
        if (!best || z <= best_z) {
            best = c;
            best_z = z;
        }
    }
    return best;
}

}  // namespace pellavo
