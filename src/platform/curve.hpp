#pragma once
// Animation curves: keys with tangents, evaluated as cubic Hermite segments. Outside the keys the
// curve holds its first or last value.
#include <vector>

namespace pellavo {

struct CurveKey {
    float time = 0;
    float value = 0;
    float in_tangent = 0;
    float out_tangent = 0;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<CurveKey> keys);
    static AnimationCurve linear(float t0, float v0, float t1, float v1);
    static AnimationCurve constant(float value);
    float evaluate(float t) const;
    const std::vector<CurveKey>& keys() const { return keys_; }
    bool empty() const { return keys_.empty(); }

  private:
    std::vector<CurveKey> keys_;  // sorted by time
};

}  // namespace pellavo
