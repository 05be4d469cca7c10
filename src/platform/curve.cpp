/*
 * Keys are put in time order once, in the constructor, and evaluation relies on that order to
 * search for the pair around a time. Both factories go through the same constructor, so endpoints
 * given in reverse are sorted too. An empty curve evaluates to 0.
 */
#include "platform/curve.hpp"

#include <algorithm>
#include <cmath>

namespace pellavo {

AnimationCurve::AnimationCurve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so they get a flat slope.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::constant(float value) { return AnimationCurve({{0, value, 0, 0}}); }

float AnimationCurve::evaluate(float t) const {
    if (keys_.empty()) return 0;
    // NaN fails both range checks below, and the search would then yield end().
    if (std::isnan(t)) return keys_.front().value;
    if (t <= keys_.front().time) return keys_.front().value;
    if (t >= keys_.back().time) return keys_.back().value;
    // First key strictly after t; the segment is [it-1, it].
    auto it = std::upper_bound(keys_.begin(), keys_.end(), t,
                               [](float v, const CurveKey& k) { return v < k.time; });
    const CurveKey& a = *(it - 1);
    const CurveKey& b = *it;
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // An infinite tangent makes a step: hold the left value until the next key.
    if (!std::isfinite(a.out_tangent) || !std::isfinite(b.in_tangent)) return a.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are slopes per unit of time, hence the dt factor: linear(0, 0, 2, 4) at t = 1 gives
    // 0.5 + 2 - 0.5 = 2.
    return h00 * a.value + h10 * dt * a.out_tangent + h01 * b.value + h11 * dt * b.in_tangent;
}

}  // namespace pellavo
