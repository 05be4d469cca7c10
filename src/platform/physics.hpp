#pragma once
// 2D colliders on the card plane (x, y) and the queries the board needs.
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace pellavo {

constexpr int kDefaultLayerMask = ~(1 << kIgnoreRaycastLayer);

class Collider2D : public Component {
  public:
    Vec2 offset{};  // in the object's local space
    bool is_trigger = false;

    Collider2D();
    ~Collider2D() override;
    Collider2D(const Collider2D& o);

    // In world space, using the object's position, z rotation and scale.
    virtual bool overlaps_circle(Vec2 center, float radius) const = 0;
    virtual bool contains_point(Vec2 p) const = 0;
    std::uint64_t creation_index() const { return creation_index_; }

  private:
    std::uint64_t creation_index_;
};

class CircleCollider2D final : public Collider2D {
  public:
    float radius = 0.5f;
    bool overlaps_circle(Vec2 center, float radius) const override;
    bool contains_point(Vec2 p) const override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<CircleCollider2D>(*this); }
};

class BoxCollider2D final : public Collider2D {
  public:
    Vec2 size{1, 1};
    bool overlaps_circle(Vec2 center, float radius) const override;
    bool contains_point(Vec2 p) const override;
    std::unique_ptr<Component> clone() const override { return std::make_unique<BoxCollider2D>(*this); }
};

// Every enabled collider of an active object on a layer in the mask whose shape overlaps the
// circle (touching counts). Order: the order the colliders were created, oldest first, so the
// same board always gives the same answer.
std::vector<Collider2D*> overlap_circle_all(Vec2 center, float radius, int layer_mask = kDefaultLayerMask);

// The collider a tap at this world point lands on: among the colliders containing it, the one
// nearest the viewer (smallest world z); on a tie, the newest.
Collider2D* collider_at_point(Vec2 p, int layer_mask = kDefaultLayerMask);

}  // namespace pellavo
