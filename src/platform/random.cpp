#include "platform/random.hpp"

namespace pellavo {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

RandomStream g_rng;
// Distinct fixed seeds until the first random_seed, so the streams never start equal.
RandomStream g_board(0xB0A7Dull);
RandomStream g_cosmetic(0xC05Eull);
}  // namespace

// Seeded through splitmix64 so any 64-bit seed gives a well-mixed state.
void RandomStream::seed(std::uint64_t v) {
    for (auto& w : s_) w = splitmix(v);
}

std::uint64_t RandomStream::next() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

// Uniform in [0, bound) without modulo bias.
std::uint64_t RandomStream::below(std::uint64_t bound) {
    const std::uint64_t limit = ~std::uint64_t{0} - (~std::uint64_t{0} % bound);
    std::uint64_t r;
    do r = next();
    while (r >= limit);
    return r % bound;
}

int RandomStream::range(int min, int max) {
    if (max <= min) return min;
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    return static_cast<int>(min + static_cast<std::int64_t>(below(span)));
}

float RandomStream::value() {
    // 24 random bits over 2^24 - 1 steps, so both 0 and 1 can come out.
    constexpr std::uint64_t kSteps = (1u << 24) - 1;
    return static_cast<float>(below(kSteps + 1)) / static_cast<float>(kSteps);
}

float RandomStream::range(float min, float max) {
    float r = min + (max - min) * value();
    // Rounding must not step outside the bounds.
    float lo = min < max ? min : max, hi = min < max ? max : min;
    return r < lo ? lo : (r > hi ? hi : r);
}

void random_seed(std::uint64_t seed) {
    g_rng.seed(seed);
    // The streams come from the main source, so one seed still fixes the whole game.
    g_cosmetic.seed(g_rng.next());
    g_board.seed(g_rng.next());
}

int random_range(int min, int max) { return g_rng.range(min, max); }
float random_value() { return g_rng.value(); }
float random_range(float min, float max) { return g_rng.range(min, max); }
std::uint64_t random_next() { return g_rng.next(); }

RandomStream& board_random() { return g_board; }
RandomStream& cosmetic_random() { return g_cosmetic; }

}  // namespace pellavo
