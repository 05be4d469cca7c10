// The random reward offer check at board start. Empty until the offer is built.
#include "services/reward_part.hpp"

void reward_part::Check_reward_offer() {}
