#pragma once
// The deal settings a board template carries (one per board object).
#include <memory>

#include "platform/object.hpp"

class LevelScript : public pellavo::Component {
  public:
    int totalCard = 0;
    int maxUselessCard = -1;  // negative: keep the controller's own threshold
    bool firstCardAlwaysUsual = false;
    bool neverSameCardRankTwiceInARow = false;
    bool allowCheatWhenGiveANewCard = true;
    bool useMinimumAmountOfDecksToFillBoardAndBottomDeck = false;

    std::unique_ptr<pellavo::Component> clone() const override {
        return std::make_unique<LevelScript>(*this);
    }
};
