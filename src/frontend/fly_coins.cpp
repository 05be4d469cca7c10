/*
 * Sends a burst of coins from one rectangle to another. FlyCoins gives each coin its own path, a
 * straight first leg and then a Bezier curve with random bends, and one tween sequence that flies,
 * shrinks and destroys the coin. The caller has nothing to clean up; the returned Refs let it
 * follow the coins.
 */
#include "frontend/fly_coins.hpp"

#include <algorithm>
#include <cmath>

#include "platform/random.hpp"
#include "platform/tween.hpp"
#include "services/sound_manager.hpp"

using namespace pellavo;

namespace frontend {

namespace {

constexpr int kCurveSegments = 16;
constexpr float kShrinkTo = 0.02f;
constexpr float kShrinkSeconds = 0.53f;

Vec2 flat(Vec3 v) { return {v.x, v.y}; }

// The point at `t` (0..1) of the way along the polyline, measured by length, so the coin keeps
// one speed over every leg.
Vec2 along(const std::vector<Vec2>& pts, const std::vector<float>& at_length, float t) {
    // at_length holds the path length up to each point: it starts at 0 and is as long as pts. With
    // lengths 0, 30, 100 and t = 0.5, want is 50, the second leg is picked and k = 20 / 70, about
    // 0.29.
    const float total = at_length.back();
    if (total <= 0) return pts.back();
    const float want = std::clamp(t, 0.0f, 1.0f) * total;
    auto it = std::lower_bound(at_length.begin(), at_length.end(), want);
    // At t = 0 the search gives index 0, which has no leg before it, so the first leg is used.
    const std::size_t i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, it - at_length.begin()));
    if (i >= pts.size()) return pts.back();
    const float leg = at_length[i] - at_length[i - 1];
    const float k = leg > 0 ? (want - at_length[i - 1]) / leg : 1.0f;
    return pts[i - 1] + (pts[i] - pts[i - 1]) * k;
}

}  // namespace

std::vector<Vec3> GenerateBezierPoints(Vec3 origin, Vec3 control, Vec3 destination, int segments) {
    if (segments < 1) segments = 1;
    std::vector<Vec3> points(static_cast<std::size_t>(segments) + 1, Vec3{0, 0, 0});
    float t = 0;
    const float step = 1.0f / static_cast<float>(segments);
    for (int i = 0; i < segments; ++i) {
        const float u = 1 - t;
        points[static_cast<std::size_t>(i)] = {
            u * u * origin.x + 2 * t * u * control.x + t * t * destination.x,
            u * u * origin.y + 2 * t * u * control.y + t * t * destination.y, 0};
        t += step;
    }
    // Set directly, since adding up step in floats may not end at exactly 1.
    points.back() = {destination.x, destination.y, 0};
    return points;
}

// A second per 400 units, held between 0.8 and 1: 320 units or less take 0.8 s, 360 take 0.9 s,
// 400 or more take 1 s.
float fly_coin_seconds(Vec2 from, Vec2 to) {
    return std::min(1.0f, std::max(0.8f, (to - from).length() * 0.25f / 100.0f));
}

std::vector<Ref<GameObject>> FlyCoins(GameObject& holder, const GameObject& flyGold,
                                      const RectTransform& from, const RectTransform& iconGold) {
    SoundManager::Instance().PlaySoundCoin();
    // Coins are placed in the holder's rectangle by their centre; work in layout units.
    const Rect hr = holder.get_component<RectTransform>() ? holder.get_component<RectTransform>()->rect()
                                                          : Rect{0, 0, 1920, 1080};
    const Vec2 origin_of_holder{hr.x, hr.y};
    const Vec2 s2 = from.rect().center();
    const Vec2 e2 = iconGold.rect().center();
    const Vec3 s{s2.x, s2.y, 0}, e{e2.x, e2.y, 0};
    const Vec3 d = e - s;
    const float duration = fly_coin_seconds(s2, e2);

    std::vector<Ref<GameObject>> coins;
    for (int i = 0; i < kFlyCoinCount; ++i) {
        GameObject* coin = GameObject::instantiate(flyGold, &holder.transform());
        auto* rt = coin->get_component<RectTransform>();
        if (!rt) rt = coin->add_component<RectTransform>();
        // Anchored at the holder's corner, so a layout point becomes a position by subtracting
        // that corner.
        rt->anchor_min = rt->anchor_max = {0, 0};
        rt->pivot = {0.5f, 0.5f};
        rt->anchored_position = s2 - origin_of_holder;
        coin->set_active(true);
        coins.emplace_back(coin);

        const float ax = cosmetic_random().range(-60.0f, 60.0f);
        const float ay = cosmetic_random().range(-60.0f, 60.0f);
        const float bx = cosmetic_random().range(-30.0f, 30.0f);
        const float by = cosmetic_random().range(-30.0f, 30.0f);
        // For a flight 1000 units to the right, the curve starts 50 along, give or take 60, and
        // bends towards a point 700 along, give or take 30, so the coins spread out early and meet
        // at the icon.
        const Vec3 origin = s + d * 0.05f + Vec3{ax, ay, 0};
        const Vec3 control = s + d * 0.7f + Vec3{bx, by, 0};
        std::vector<Vec2> path{s2};
        for (Vec3 p : GenerateBezierPoints(origin, control, e, kCurveSegments)) path.push_back(flat(p));
        std::vector<float> at_length{0};
        for (std::size_t k = 1; k < path.size(); ++k)
            at_length.push_back(at_length.back() + (path[k] - path[k - 1]).length());
        const float r = cosmetic_random().range(0.01f, 0.03f);

        auto seq = tween::sequence();
        seq->set_target(coin);
        if (auto* img = coin->get_component<Image>()) {
            img->color.a = 0;
            // The coin waits unseen, then appears at once through the zero-length fade. r differs
            // per coin, so index 3 with 0.01 starts after 0.03 s, ahead of index 2 with 0.03 after
            // 0.06 s.
            seq->append_interval(r * static_cast<float>(i));
            seq->append(tween::fade(*img, 1, 0));
        }
        Ref<RectTransform> rt_ref(rt);
        // Holds a Ref and tests it at each call, because the coin may be destroyed in flight, for
        // one with its scene.
        auto fly = tween::value(0, 1, duration, [rt_ref, path, at_length, origin_of_holder](float t) {
            if (RectTransform* c = rt_ref.get())
                c->anchored_position = along(path, at_length, t) - origin_of_holder;
        });
        fly->set_ease(Ease::Linear);
        seq->append(fly);
        seq->append(tween::scale(coin->transform(), kShrinkTo, kShrinkSeconds));
        Ref<GameObject> coin_ref(coin);
        seq->append_callback([coin_ref] {
            if (GameObject* g = coin_ref.get()) {
                g->set_active(false);
                GameObject::destroy(g);
            }
        });
    }
    return coins;
}

}  // namespace frontend
