#pragma once
// The random reward offer as the board controller starts it (services/reward_part.cpp). Empty
// until the offer is built.
#include "board/deck_part.hpp"

class reward_part : public deck_part<reward_part> {
  public:
    void check_reward_offer();
};
