// The game's own vector shapes: suits, emblems, symbols. Unit shapes are centred on the
// origin and about 2 units tall (y grows downwards); place them with Affine::place.
#pragma once

#include "raster.hpp"

namespace art {

enum Suit { Clubs = 0, Spades = 1, Diamonds = 2, Hearts = 3 };

Path suit_shape(int suit);  // fits in [-1, 1] x [-1, 1]
bool suit_is_red(int suit);

Path star_shape(int points, float r_out, float r_in, float rotation = -kPi / 2);  // centred at 0
Path crown_shape();              // king: fits about [-1, 1] x [-0.8, 0.75]
Path tiara_shape();              // queen
Path shield_shape();             // jack
Path jester_hat();               // joker, three drooping points
std::vector<V2> jester_bells();  // bell centres of the hat's points
Path arrow_up();                 // bold up arrow in [-1, 1]

}  // namespace art
