// The random reward offer check at board start. Empty until the offer is built.
#include "services/reward_part.hpp"

void reward_part::check_reward_offer() {}
