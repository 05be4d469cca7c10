// Minimal software vector renderer for the art generator: paths with Bezier curves, filled with
// exact horizontal coverage on 16 sub-scanlines, composited in premultiplied float RGBA.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace art {

constexpr float kPi = 3.14159265358979f;

struct V2 {
    float x = 0, y = 0;
};
inline V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(V2 a, float s) { return {a.x * s, a.y * s}; }
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float len(V2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }
inline V2 lerp(V2 a, V2 b, float t) { return a + (b - a) * t; }

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float smoothstep(float e0, float e1, float x) {
    float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// Premultiplied colour.
struct Col {
    float r = 0, g = 0, b = 0, a = 0;
};
inline Col operator*(Col c, float s) { return {c.r * s, c.g * s, c.b * s, c.a * s}; }
inline Col operator+(Col a, Col b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
// Straight-alpha hex 0xRRGGBB to premultiplied.
Col hex(uint32_t rgb, float alpha = 1.0f);
Col rgbf(float r, float g, float b, float alpha = 1.0f);
Col mix(Col a, Col b, float t);
Col with_alpha(Col c, float alpha);                      // re-weights a premultiplied colour to a new alpha
Col shade(Col c, float k);                               // multiplies rgb by k (k > 1 lightens), keeps alpha
Col hsv(float h, float s, float v, float alpha = 1.0f);  // h in [0,1)

struct Affine {
    // x' = a*x + c*y + e ; y' = b*x + d*y + f
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    V2 apply(V2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Affine inverse() const;
    static Affine translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
    static Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Affine scale(float s) { return scale(s, s); }
    static Affine rotate(float radians);
    // Unit shape placed at centre (x, y), scaled by s, rotated.
    static Affine place(float x, float y, float s, float radians = 0);
};
// (m * n).apply(p) == m.apply(n.apply(p))
Affine operator*(const Affine& m, const Affine& n);

class Path {
  public:
    Path& move(float x, float y);
    Path& line(float x, float y);
    Path& quad(float cx, float cy, float x, float y);
    Path& cubic(float c1x, float c1y, float c2x, float c2y, float x, float y);
    Path& close();
    Path& add(const Path& other);
    Path transformed(const Affine& m) const;
    Path reversed() const;  // every sub-path traversed backwards (cuts holes under nonzero)
    struct Poly {
        std::vector<V2> pts;
        bool closed = false;
    };
    // Polygons at the path's own coordinates, curves flattened finely enough for pixels.
    std::vector<Poly> flatten() const;
    bool empty() const { return cmds_.empty(); }

  private:
    enum Kind { Move, Line, Quad, Cubic, Close };
    struct Cmd {
        Kind k;
        V2 p[3];
    };
    std::vector<Cmd> cmds_;
};

Path polygon(const std::vector<V2>& pts);
Path rect(float x, float y, float w, float h);
Path round_rect(float x, float y, float w, float h, float r);
Path ellipse(float cx, float cy, float rx, float ry);
Path circle(float cx, float cy, float r);
// A ring from r0 to r1 (nonzero-safe: inner circle reversed).
Path ring(float cx, float cy, float r0, float r1);
Path round_rect_ring(float x, float y, float w, float h, float r, float width);
// Closed polygon oriented so that it adds under nonzero winding.
Path positive(const std::vector<V2>& pts);
// Stroke of an open (or closed) polyline in pixel space: segments, joins and round caps, all
// positive so that the result unions with other positive shapes.
Path stroke(const std::vector<V2>& pts, float width, bool closed = false, bool round_caps = true);
Path stroke(const Path& path, float width, bool round_caps = true);
std::vector<V2> arc_points(float cx, float cy, float r, float a0, float a1, int segments = 0);

struct Mask {
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<float> a;
    float at(int x, int y) const {
        x -= x0;
        y -= y0;
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        return a[size_t(y) * w + x];
    }
};
Mask rasterize(const Path& p, int W, int H, bool even_odd = false);

using Paint = std::function<Col(float x, float y)>;
Paint solid(Col c);
struct Stop {
    float t;
    Col c;
};
Paint linear(V2 p0, V2 p1, std::vector<Stop> stops);
Paint linear(V2 p0, Col c0, V2 p1, Col c1);
Paint radial(V2 centre, float radius, std::vector<Stop> stops);
Paint radial(V2 centre, float radius, Col c0, Col c1);
// Averages a pattern over ss x ss sample points in each pixel.
Paint supersample(Paint f, int ss = 4);

enum class Blend {
    Over,   // normal
    Atop,   // only where the destination already has alpha (keeps its alpha)
    Erase,  // removes destination by coverage
    Inside  // keeps destination only where covered (destination-in)
};

class Image {
  public:
    int w = 0, h = 0;
    std::vector<Col> p;

    Image() = default;
    Image(int w_, int h_) : w(w_), h(h_), p(size_t(w_) * h_) {}
    Col& at(int x, int y) { return p[size_t(y) * w + x]; }
    const Col& at(int x, int y) const { return p[size_t(y) * w + x]; }
    Col sample(float x, float y) const;  // bilinear, pixel centres at +0.5, transparent outside

    void fill(const Path& path, Col c, Blend mode = Blend::Over, bool even_odd = false);
    void fill(const Path& path, const Paint& paint, Blend mode = Blend::Over, bool even_odd = false);
    void fill_mask(const Mask& m, const Paint& paint, Blend mode = Blend::Over, float opacity = 1);
    void fill_all(const Paint& paint, Blend mode = Blend::Over);
    // Draws `src` mapped by m (source pixel space -> this image's pixel space).
    void draw(const Image& src, const Affine& m, float opacity = 1, Blend mode = Blend::Over);
    void draw(const Image& src, int dx, int dy, float opacity = 1, Blend mode = Blend::Over);
    void blur(float radius);
    Image rotated180() const;
    Image resized(int nw, int nh) const;  // area-averaging downscale (or bilinear upscale)
    // A blurred, tinted copy of this image's alpha, for drop shadows and glows.
    Image shadow(float radius, Col color) const;
    Image alpha_tinted(const Paint& paint) const;  // colour from paint, alpha from this image
};

bool save_png(const Image& img, const std::string& path);

// Signed distance to a rounded rectangle (negative inside).
float sd_round_rect(float px, float py, float x, float y, float w, float h, float r);

}  // namespace art

namespace art {
// Coverage of `p` grown by r px in every direction (for outlines without inner seams).
Mask dilated(const Path& p, float r, int W, int H, bool even_odd = false);
}  // namespace art
