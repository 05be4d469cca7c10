#pragma once
// The engine's one random source. Seeded at boot; the same seed gives the same game.
#include <cstdint>

namespace pellavo {

void random_seed(std::uint64_t seed);
// Whole number in [min, max): the upper bound is excluded (max <= min returns min).
int random_range(int min, int max);
// Float in [min, max]: both bounds included.
float random_range(float min, float max);
// Float in [0, 1].
float random_value();

}  // namespace pellavo
