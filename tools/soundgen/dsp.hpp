#pragma once
// Small DSP kit for the sound generator: oscillators, envelopes, filters, noise, reverb, delay.
// Everything runs at one sample rate on float buffers; nothing here allocates per sample.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Mono = std::vector<float>;

struct Stereo {
    Mono l, r;
    Stereo() = default;
    explicit Stereo(std::size_t n) : l(n, 0.0f), r(n, 0.0f) {}
    std::size_t size() const { return l.size(); }
};

inline std::size_t samples(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kRate)); }
inline double midi_hz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline float db_gain(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

// Deterministic noise source (xorshift64*), so every build writes the same files.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    float uniform() { return static_cast<float>((next() >> 40) * (1.0 / 16777216.0)); }  // [0,1)
    float bipolar() { return uniform() * 2.0f - 1.0f; }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

  private:
    std::uint64_t s_;
};

// --- envelopes -------------------------------------------------------------------------------

// Linear attack, then exponential decay with the given time constant.
inline float perc(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

// Attack-decay-sustain with a release that starts at note_len; smooth (raised-cosine) attack.
inline float adsr(double t, double a, double d, double s, double r, double note_len) {
    auto level_at = [&](double x) -> double {
        if (x < a) return 0.5 - 0.5 * std::cos(kPi * x / a);
        x -= a;
        if (x < d) return 1.0 - (1.0 - s) * (x / d);
        return s;
    };
    if (t < 0) return 0;
    if (t < note_len) return static_cast<float>(level_at(t));
    double rel = t - note_len;
    if (rel >= r) return 0;
    return static_cast<float>(level_at(note_len) * std::exp(-5.0 * rel / r) * (1.0 - rel / r));
}

// Fades the first and last few milliseconds so a clip never starts or stops on a step.
inline void edge_fades(Mono& x, double in_ms = 1.5, double out_ms = 8.0) {
    std::size_t fi = std::min(x.size(), samples(in_ms / 1000.0));
    std::size_t fo = std::min(x.size(), samples(out_ms / 1000.0));
    for (std::size_t i = 0; i < fi; ++i) x[i] *= static_cast<float>(i) / fi;
    for (std::size_t i = 0; i < fo; ++i) x[x.size() - 1 - i] *= static_cast<float>(i) / fo;
}

// --- oscillators -----------------------------------------------------------------------------

inline float poly_blep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return static_cast<float>(t + t - t * t - 1.0);
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return static_cast<float>(t * t + t + t + 1.0);
    }
    return 0;
}

// Band-limited sawtooth with a phase in [0,1).
struct Saw {
    double phase = 0;
    float tick(double hz) {
        double dt = hz / kRate;
        float v = static_cast<float>(2.0 * phase - 1.0) - poly_blep(phase, dt);
        phase += dt;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

struct Sine {
    double phase = 0;  // radians
    float tick(double hz) {
        float v = static_cast<float>(std::sin(phase));
        phase += kTwoPi * hz / kRate;
        if (phase > kTwoPi) phase -= kTwoPi;
        return v;
    }
};

// Triangle from a phase accumulator; soft enough that aliasing is not heard at our pitches.
struct Triangle {
    double phase = 0;
    float tick(double hz) {
        float v = static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
        phase += hz / kRate;
        if (phase >= 1.0) phase -= 1.0;
        return v;
    }
};

// --- filters ---------------------------------------------------------------------------------

// State-variable filter (trapezoidal), stable while its cutoff moves every sample.
struct Svf {
    float ic1 = 0, ic2 = 0;
    float a1 = 0, a2 = 0, a3 = 0, k = 1;
    struct Out {
        float lp, bp, hp;
    };
    void set(double cutoff_hz, double q) {
        cutoff_hz = std::clamp(cutoff_hz, 10.0, kRate * 0.45);
        double g = std::tan(kPi * cutoff_hz / kRate);
        k = static_cast<float>(1.0 / q);
        a1 = static_cast<float>(1.0 / (1.0 + g * (g + k)));
        a2 = static_cast<float>(g * a1);
        a3 = static_cast<float>(g * a2);
    }
    Out tick(float v0) {
        float v3 = v0 - ic2;
        float v1 = a1 * ic1 + a2 * v3;
        float v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return {v2, v1, v0 - k * v1 - v2};
    }
};

struct OnePole {
    float y = 0, a = 0;
    void set(double cutoff_hz) { a = static_cast<float>(1.0 - std::exp(-kTwoPi * cutoff_hz / kRate)); }
    float lp(float x) { return y += a * (x - y); }
    float hp(float x) { return x - lp(x); }
};

// DC blocker for anything built from asymmetric waves.
struct DcBlock {
    float x1 = 0, y1 = 0;
    float tick(float x) {
        float y = x - x1 + 0.995f * y1;
        x1 = x;
        y1 = y;
        return y;
    }
};

// --- plucked string (delay line with a damped loop) -----------------------------------------

// A noise burst one period long excites a delay line whose loop averages and damps it; the read
// point is fractional so high notes stay in tune.
inline Mono pluck(double hz, double seconds, double brightness, double decay_s, Rng& rng) {
    Mono out(samples(seconds), 0.0f);
    const double period = kRate / hz;
    const std::size_t m = static_cast<std::size_t>(period) + 4;
    std::vector<float> buf(m, 0.0f);
    OnePole shape;
    shape.set(300 + brightness * 8000);
    const std::size_t excite = static_cast<std::size_t>(period);
    const float g = static_cast<float>(std::pow(10.0, -3.0 / (decay_s * hz)));
    const double d = period - 0.5;  // the averaging adds half a sample
    std::size_t w = 0;
    float prev = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        float x = i < excite ? shape.lp(rng.bipolar()) : 0.0f;
        double rp = static_cast<double>(w) - d;
        while (rp < 0) rp += static_cast<double>(m);
        std::size_t i0 = static_cast<std::size_t>(rp) % m;
        float f = static_cast<float>(rp - std::floor(rp));
        float delayed = buf[i0] * (1 - f) + buf[(i0 + 1) % m] * f;
        float y = x + g * 0.5f * (delayed + prev);
        prev = delayed;
        buf[w] = y;
        out[i] = y;
        if (++w == m) w = 0;
    }
    return out;
}

// --- reverb and delay ------------------------------------------------------------------------

class Comb {
  public:
    explicit Comb(std::size_t n) : buf_(n, 0.0f) {}
    float tick(float x, float feedback, float damp) {
        float y = buf_[i_];
        store_ = y * (1 - damp) + store_ * damp;
        buf_[i_] = x + store_ * feedback;
        if (++i_ == buf_.size()) i_ = 0;
        return y;
    }

  private:
    std::vector<float> buf_;
    std::size_t i_ = 0;
    float store_ = 0;
};

class Allpass {
  public:
    explicit Allpass(std::size_t n) : buf_(n, 0.0f) {}
    float tick(float x) {
        float b = buf_[i_];
        float y = -x + b;
        buf_[i_] = x + b * 0.5f;
        if (++i_ == buf_.size()) i_ = 0;
        return y;
    }

  private:
    std::vector<float> buf_;
    std::size_t i_ = 0;
};

// Parallel combs into series allpasses, one set per side with offset lengths for width.
class Reverb {
  public:
    // size 0..1 (longer tail), damp 0..1 (darker tail).
    Reverb(double size, double damp)
        : feedback_(static_cast<float>(0.72 + 0.26 * size)), damp_(static_cast<float>(damp)) {
        static constexpr std::array<int, 8> combs{1103, 1187, 1279, 1361, 1423, 1489, 1559, 1621};
        static constexpr std::array<int, 4> aps{557, 439, 343, 227};
        for (int c : combs) {
            cl_.emplace_back(c);
            cr_.emplace_back(c + 29);
        }
        for (int a : aps) {
            al_.emplace_back(a);
            ar_.emplace_back(a + 29);
        }
    }
    void tick(float in_l, float in_r, float& out_l, float& out_r) {
        float x = (in_l + in_r) * 0.015f;
        float l = 0, r = 0;
        for (auto& c : cl_) l += c.tick(x, feedback_, damp_);
        for (auto& c : cr_) r += c.tick(x, feedback_, damp_);
        for (auto& a : al_) l = a.tick(l);
        for (auto& a : ar_) r = a.tick(r);
        out_l = l;
        out_r = r;
    }

  private:
    float feedback_, damp_;
    std::vector<Comb> cl_, cr_;
    std::vector<Allpass> al_, ar_;
};

// Stereo feedback delay that crosses sides on every repeat, with a darkening loop.
class PingPong {
  public:
    PingPong(std::size_t delay, float feedback, double tone_hz)
        : l_(delay, 0.0f), r_(delay, 0.0f), fb_(feedback) {
        tl_.set(tone_hz);
        tr_.set(tone_hz);
    }
    void tick(float in_l, float in_r, float& out_l, float& out_r) {
        float dl = l_[i_], dr = r_[i_];
        l_[i_] = tl_.lp(in_l + dr * fb_);
        r_[i_] = tr_.lp(in_r + dl * fb_);
        if (++i_ == l_.size()) i_ = 0;
        out_l = dl;
        out_r = dr;
    }

  private:
    std::vector<float> l_, r_;
    float fb_;
    OnePole tl_, tr_;
    std::size_t i_ = 0;
};

// --- buffer helpers --------------------------------------------------------------------------

inline float peak(const Mono& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::abs(v));
    return p;
}

inline void normalize(Mono& x, double peak_db) {
    float p = peak(x);
    if (p <= 0) return;
    float g = db_gain(peak_db) / p;
    for (auto& v : x) v *= g;
}

// Drops the tail once it stays below the given level, keeping a short fade.
inline void trim_tail(Mono& x, double floor_db = -66.0) {
    float floor = db_gain(floor_db) * std::max(peak(x), 1e-9f);
    std::size_t end = x.size();
    while (end > 0 && std::abs(x[end - 1]) < floor) --end;
    end = std::min(x.size(), end + samples(0.01));
    x.resize(std::max<std::size_t>(end, 1));
}

// Gain for sample i of an n-sample voice: 1, falling to 0 over its last few milliseconds, so a
// voice cut off while it still rings does not end on a step.
inline float end_taper(std::size_t i, std::size_t n, double ms = 12.0) {
    std::size_t f = std::min(n / 4, samples(ms / 1000.0));
    std::size_t left = n - 1 - i;
    return left >= f ? 1.0f : static_cast<float>(left) / static_cast<float>(f);
}

inline void taper_end(Mono& x, double ms = 12.0) {
    for (std::size_t i = 0; i < x.size(); ++i) x[i] *= end_taper(i, x.size(), ms);
}

// Adds src into dst at offset, gain g.
inline void mix_into(Mono& dst, const Mono& src, std::size_t at, float g = 1.0f) {
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * g * end_taper(i, src.size());
}

// Mono reverb send for an effect: adds a mono tail (and lengthens the clip for it).
inline void add_reverb(Mono& x, double size, double damp, float wet, double tail_s) {
    taper_end(x);
    x.resize(x.size() + samples(tail_s), 0.0f);
    Reverb rv(size, damp);
    for (auto& v : x) {
        float l, r;
        rv.tick(v, v, l, r);
        v += wet * 0.5f * (l + r);
    }
}

}  // namespace soundgen
