/*
 * Does the rotation and easing arithmetic behind the value types. Rotations are built from an axis
 * and an angle, combined by multiplication with the right-hand one acting first, and brought back
 * to unit length after blending. Both smooth_damp forms advance one time step per call and keep
 * their momentum in the caller's velocity.
 */
#include "platform/math.hpp"

namespace pellavo {

// The quaternion holds half the angle: 90 degrees about z gives z = w = 0.7071. A zero axis has no
// direction, so it yields the identity.
Quat Quat::angle_axis(float degrees, Vec3 axis) {
    float len = axis.length();
    if (len == 0) return {};
    axis = axis / len;
    float half = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

Quat Quat::euler(float x_deg, float y_deg, float z_deg) {
    // Applied z first, then x, then y: q = qy * qx * qz.
    return angle_axis(y_deg, {0, 1, 0}) * angle_axis(x_deg, {1, 0, 0}) * angle_axis(z_deg, {0, 0, 1});
}

// fmod keeps the sign, so -90 comes out as 270 after the addition. Values from 359.9995 up snap to
// 0, so rounding noise just below zero does not read as nearly a full turn.
static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    if (a >= 359.9995f) a = 0;
    return a;
}

Vec3 Quat::euler_angles() const {
    // Inverse of euler() for the y * x * z order.
    Quat q = normalized();
    float sinx = 2 * (q.w * q.x - q.y * q.z);
    sinx = std::clamp(sinx, -1.0f, 1.0f);
    float ex, ey, ez;
    // With x near 90 or -90, y and z turn about the same axis and only their combination can be
    // recovered. It all goes into y: euler(90, 30, 10) reads back as (90, 20, 0).
    if (std::fabs(sinx) > 0.9999f) {
        ex = std::copysign(90.0f, sinx);
        ey = std::atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z)) * kRad2Deg;
        ez = 0;
    } else {
        ex = std::asin(sinx) * kRad2Deg;
        ey = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y)) * kRad2Deg;
        ez = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z)) * kRad2Deg;
    }
    return {wrap360(ex), wrap360(ey), wrap360(ez)};
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    // v' = q v q*
    Vec3 u{x, y, z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    // Two cross products stand in for the two quaternion products; this holds only at unit length.
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n == 0) return {};
    return {x / n, y / n, z / n, w / n};
}

static float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat nlerp(const Quat& a, const Quat& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // q and -q are the same rotation, so b is negated when the dot product is negative.
    float sign = dot(a, b) < 0 ? -1.0f : 1.0f;
    Quat r{a.x + (b.x * sign - a.x) * t, a.y + (b.y * sign - a.y) * t, a.z + (b.z * sign - a.z) * t,
           a.w + (b.w * sign - a.w) * t};
    return r.normalized();
}

Quat slerp(const Quat& a, const Quat& b0, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    Quat b = b0;
    float d = dot(a, b);
    if (d < 0) {
        d = -d;
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    // Nearly equal rotations would divide by a sine close to 0 below.
    if (d > 0.9995f) return nlerp(a, b, t);
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

float angle_between(const Quat& a, const Quat& b) {
    // fabs makes q and -q count as equal, which keeps the result within 0 to 180; the cap stops
    // rounding from pushing acos out of its domain.
    float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * std::acos(d) * kRad2Deg;
}

float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed) {
    smooth_time = std::max(0.0001f, smooth_time);
    float omega = 2.0f / smooth_time;
    float x = omega * dt;
    // Approximates exp(-x): with smooth_time 0.5 and dt 0.1, x is 0.4 and e about 0.670. From rest
    // at 0 towards 10, that step ends near 0.62 with velocity near 10.7.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original_to = target;
    float max_change = max_speed * smooth_time;
    change = std::clamp(change, -max_change, max_change);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Compares with the real target, since target may have been pulled closer by the speed limit
    // above.
    if ((original_to - current > 0) == (out > original_to)) {
        out = original_to;
        velocity = dt > 0 ? (out - original_to) / dt : 0;
    }
    return out;
}

Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt, float max_speed) {
    smooth_time = std::max(0.0001f, smooth_time);
    float omega = 2.0f / smooth_time;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vec3 change = current - target;
    Vec3 original_to = target;
    float max_change = max_speed * smooth_time;
    float len = change.length();
    // Limits the length, not each axis, so a capped move keeps its direction.
    if (len > max_change && len > 0) change = change * (max_change / len);
    target = current - change;
    Vec3 temp = (velocity + change * omega) * dt;
    velocity = (velocity - temp * omega) * e;
    Vec3 out = target + (change + temp) * e;
    // Never overshoot the target.
    Vec3 a = original_to - current, b = out - original_to;
    if (a.x * b.x + a.y * b.y + a.z * b.z > 0) {
        out = original_to;
        velocity = {};
    }
    return out;
}

}  // namespace pellavo
