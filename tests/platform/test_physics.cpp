#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/object.hpp"
#include "platform/physics.hpp"

using namespace pellavo;

namespace {

class Physics : public ::testing::Test {
  protected:
    void SetUp() override { Engine::shutdown(); }
    void TearDown() override { Engine::shutdown(); }

    static CircleCollider2D* circle(const char* name, Vec3 pos, float radius) {
        auto* g = GameObject::create(name);
        g->transform().set_position(pos);
        auto* c = g->add_component<CircleCollider2D>();
        c->radius = radius;
        return c;
    }
    static BoxCollider2D* box(const char* name, Vec3 pos, Vec2 size, Vec3 euler = {}) {
        auto* g = GameObject::create(name);
        g->transform().set_position(pos);
        g->transform().set_euler_angles(euler);
        auto* b = g->add_component<BoxCollider2D>();
        b->size = size;
        return b;
    }
    static std::vector<std::string> names(const std::vector<Collider2D*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->game_object().name());
        return out;
    }
};

}  // namespace

TEST_F(Physics, CircleQueryFindsOnlyLiveCollidersInCreationOrder) {
    // The object made first gets its collider last: the order is the colliders'.
    auto* late_obj = GameObject::create("late");
    auto* first = circle("first", {0.5f, 0, 0}, 0.5f);
    late_obj->add_component<CircleCollider2D>()->radius = 0.2f;
    auto* inactive = circle("inactive", {0, 0, 0}, 1);
    auto* disabled = circle("disabled", {0, 0, 0}, 1);
    auto* ignored = circle("ignored", {0, 0, 0}, 1);
    auto* gone = circle("gone", {0, 0, 0}, 1);
    auto* far = circle("far", {5, 5, 0}, 1);
    auto* parent = GameObject::create("parent");
    auto* child = circle("child of inactive", {0, 0, 0}, 1);
    child->transform().set_parent(&parent->transform());
    box("box", {-0.9f, 0, 0}, {1, 1});

    inactive->game_object().set_active(false);
    disabled->set_enabled(false);
    ignored->game_object().set_layer(kIgnoreRaycastLayer);
    GameObject::destroy(&gone->game_object());  // not yet freed, already not found
    parent->set_active(false);

    EXPECT_EQ(names(overlap_circle_all({0, 0}, 0.5f)), (std::vector<std::string>{"first", "late", "box"}));
    EXPECT_LT(first->creation_index(), late_obj->get_component<Collider2D>()->creation_index());
    // The ignore layer is found only when the mask asks for it.
    EXPECT_EQ(names(overlap_circle_all({0, 0}, 0.5f, 1 << kIgnoreRaycastLayer)),
              (std::vector<std::string>{"ignored"}));
    EXPECT_TRUE(overlap_circle_all({20, 20}, 1).empty());
    (void)far;
}

TEST_F(Physics, ShapesFollowPositionRotationAndScale) {
    struct Case {
        const char* name;
        Vec2 center;
        float radius;
        bool hit;
    };
    // A long thin box turned upright.
    box("upright", {0, 0, 0}, {2, 0.2f}, {0, 0, 90});
    // A circle of radius 0.5 on an object scaled 3 (x) by 1 (y) under a parent scaled 2: 0.5*6 = 3.
    auto* parent = GameObject::create("parent");
    parent->transform().set_local_scale({2, 2, 1});
    parent->transform().set_position({10, 0, 0});
    auto* c = GameObject::create("scaled", &parent->transform());
    c->transform().set_local_scale({3, 1, 1});
    c->add_component<CircleCollider2D>()->radius = 0.5f;
    // A face-down card (turned about y) that is also turned 30 degrees: its footprint is the
    // mirror image, so a point along its own long axis still lies on it.
    auto* card = box("face down", {0, 10, 0}, {3, 0.4f}, {0, 180, 30});
    Vec3 along = card->transform().transform_point({1.3f, 0, 0});
    // An offset collider: the shape sits off the object's centre, in its rotated space.
    auto* off = box("offset", {-10, 0, 0}, {1, 1}, {0, 0, 90});
    off->offset = {2, 0};

    const Case cases[] = {
        {"upright: along its length", {0, 0.9f}, 0.05f, true},
        {"upright: across is thin", {0.9f, 0}, 0.05f, false},
        {"upright: touching the edge counts", {0.15f, 0}, 0.05f, true},
        {"upright: near the corner but outside", {0.2f, 1.05f}, 0.05f, false},
        {"scaled: inside the scaled radius", {12.9f, 0}, 0.05f, true},
        {"scaled: outside it", {13.2f, 0}, 0.05f, false},
        {"face down: along its own axis", along.xy(), 0.01f, true},
        {"face down: where it would be unmirrored", {1.3f * 0.866f, 10 + 1.3f * 0.5f}, 0.01f, false},
        {"offset: shape moved by the turned offset", {-10, 2}, 0.1f, true},
        {"offset: not at the object", {-10, 0}, 0.1f, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(!overlap_circle_all(k.center, k.radius).empty(), k.hit);
    }
}

TEST_F(Physics, PointPicksTheColliderNearestTheViewerNewestOnATie) {
    auto* back = box("back", {0, 0, 2}, {2, 2});
    auto* front = box("front", {0.5f, 0, -1}, {2, 2});
    auto* twin_old = circle("twin old", {3, 0, 0}, 1);
    auto* twin_new = circle("twin new", {3, 0, 0}, 1);
    EXPECT_EQ(collider_at_point({0, 0}), front);
    EXPECT_EQ(collider_at_point({-0.8f, 0}), back);  // only the back box reaches there
    EXPECT_EQ(collider_at_point({3, 0}), twin_new);
    twin_new->game_object().set_active(false);
    EXPECT_EQ(collider_at_point({3, 0}), twin_old);
    EXPECT_EQ(collider_at_point({9, 9}), nullptr);
    EXPECT_TRUE(front->contains_point({1.5f, 1}));
    EXPECT_FALSE(front->contains_point({1.6f, 1}));
}

TEST_F(Physics, ClonedCollidersAreNewerThanTheirOriginal) {
    auto* a = circle("a", {0, 0, 0}, 1);
    GameObject* copy = GameObject::instantiate(a->game_object());
    auto* b = copy->get_component<CircleCollider2D>();
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->creation_index(), a->creation_index());
    EXPECT_FLOAT_EQ(b->radius, 1);
    auto found = overlap_circle_all({0, 0}, 0.1f);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], a);
    EXPECT_EQ(found[1], b);
    Engine::step(1.0f / 60);
    GameObject::destroy(copy);
    Engine::step(1.0f / 60);  // freed: the registry must not keep it
    EXPECT_EQ(overlap_circle_all({0, 0}, 0.1f).size(), 1u);
}
