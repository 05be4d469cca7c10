#pragma once
// The engine's random source. Seeded at boot; the same seed gives the same game.
//
// Beside the main source there are two streams of their own: the board stream, reseeded from
// the main source when a board starts, decides every card, and the cosmetic stream serves
// animations. An animation that draws more or fewer numbers never changes a card, and a copy of
// the board stream predicts the draws to come.
#include <cstdint>

namespace pellavo {

void random_seed(std::uint64_t seed);
// Whole number in [min, max): the upper bound is excluded (max <= min returns min).
int random_range(int min, int max);
// Float in [min, max]: both bounds included.
float random_range(float min, float max);
// Float in [0, 1].
float random_value();
// The main source's next raw 64-bit value (a seed for a stream).
std::uint64_t random_next();

// One independent generator (xoshiro256**). Copyable: a copy continues exactly as the original.
class RandomStream {
  public:
    explicit RandomStream(std::uint64_t seed = 0x5EEDull) { this->seed(seed); }
    void seed(std::uint64_t v);
    std::uint64_t next();
    // Same bounds as random_range.
    int range(int min, int max);
    float range(float min, float max);
    float value();
    bool operator==(const RandomStream&) const = default;
    // A digest of the state: equal streams give equal digests.
    std::uint64_t digest() const {
        return s_[0] ^ (s_[1] * 0x9E3779B97F4A7C15ull) ^ (s_[2] << 1) ^ (s_[3] * 31);
    }

  private:
    std::uint64_t below(std::uint64_t bound);
    std::uint64_t s_[4]{};
};

// Decides the cards: composition, turn-up, draws and their guarantees, rank changes, boosters.
RandomStream& board_random();
// Coin scatter, spins, shakes and the like.
RandomStream& cosmetic_random();

}  // namespace pellavo
