/*
 * Plain value types for positions, rotations, colours and rectangles, with the interpolation and
 * damping functions that act on them. Short operations are inline here, while the quaternion and
 * spring arithmetic is defined out of line. Arithmetic operators return new values, apart from the
 * compound assignments on Vec3, and equality compares components exactly, with no tolerance.
 */
#pragma once
// Small value types for the card plane and the 3D transforms cards turn in.
#include <algorithm>
#include <cmath>

namespace pellavo {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    // z may be left out, which puts a plane point at depth 0.
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    // Has no zero check: code that normalises a vector must test its length first, as angle_axis
    // does.
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    // Multiplies axis by axis: (2, 3, 4) scaled by (1, 2, 0) is (2, 6, 0).
    constexpr Vec3 scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr Vec2 xy() const { return {x, y}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
};

inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
// A t outside 0..1 extrapolates: from 10 to 20, t = 1.2 gives 22, where lerp stops at 20.
inline float lerp_unclamped(float a, float b, float t) { return a + (b - a) * t; }

// Unit quaternion; Euler angles are applied z, then x, then y (degrees), like the editor shows them.
struct Quat {
    // w = 1 makes the default value the identity rotation; with all four at 0 it would not be a
    // rotation.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {}; }
    static Quat angle_axis(float degrees, Vec3 axis);
    static Quat euler(float x_deg, float y_deg, float z_deg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    Vec3 euler_angles() const;  // degrees in [0, 360)
    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;  // rotate a vector
    // This is the conjugate, which undoes the rotation only at unit length.
    Quat inverse() const { return {-x, -y, -z, w}; }
    Quat normalized() const;
    // q and -q compare unequal although they rotate alike; angle_between gives 0 for such a pair.
    bool operator==(const Quat&) const = default;
};

// Normalised linear interpolation, taking the short way round.
Quat nlerp(const Quat& a, const Quat& b, float t);
// Turns at a steady rate over t, where nlerp runs faster mid-way on wide angles. It also takes the
// short way round and clamps t to 0..1.
Quat slerp(const Quat& a, const Quat& b, float t);
float angle_between(const Quat& a, const Quat& b);  // degrees

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // Maps 0..255 to 0..1 without clamping, so 510 gives 2.
    static constexpr Color rgb8(int r, int g, int b, int a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
};

// Axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // Edges count as inside, so a point on the border shared by two touching rectangles is in
    // both. A negative width or height contains nothing.
    constexpr bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr Vec2 center() const { return {x + width / 2, y + height / 2}; }
};

// Critically damped spring towards a target (reaches it in about smooth_time, no overshoot).
Vec3 smooth_damp(Vec3 current, Vec3 target, Vec3& velocity, float smooth_time, float dt,
                 float max_speed = INFINITY);
// velocity is state carried between steps: keep one per eased value, start it at 0 for rest, and
// pass it back each step.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt,
                  float max_speed = INFINITY);

}  // namespace pellavo
