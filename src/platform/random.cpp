#include "platform/random.hpp"

namespace pellavo {

namespace {
// xoshiro256**, seeded through splitmix64 so any 64-bit seed gives a well-mixed state.
struct Xoshiro {
    std::uint64_t s[4];
    static std::uint64_t splitmix(std::uint64_t& x) {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void seed(std::uint64_t v) {
        for (auto& w : s) w = splitmix(v);
    }
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t next() {
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
    Xoshiro() { seed(0x5EEDull); }
};
Xoshiro g_rng;

// Uniform in [0, bound) without modulo bias.
std::uint64_t below(std::uint64_t bound) {
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
    std::uint64_t r;
    do r = g_rng.next();
    while (r >= limit);
    return r % bound;
}
}  // namespace

void random_seed(std::uint64_t seed) { g_rng.seed(seed); }

int random_range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(below(span)));
}

float random_value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    constexpr std::uint64_t kSteps = (1u << 24) - 1;
    return static_cast<float>(below(kSteps + 1)) / static_cast<float>(kSteps);
}

float random_range(float min, float max) {
    float r = min + (max - min) * random_value();
    // Rounding must not step outside the bounds.
    float lo = min < max ? min : max, hi = min < max ? max : min;
    return r < lo ? lo : (r > hi ? hi : r);
}

}  // namespace pellavo
