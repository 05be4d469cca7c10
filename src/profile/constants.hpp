#pragma once
// The fixed numbers of the economy.
#include <array>

struct Constants {
    static constexpr int beginGold = 13000;
    static constexpr int playCost2 = 100;  // levels 1 and 2
    static constexpr int levelWin = 500;
    static constexpr int levelWinAdd = 300;
    static constexpr int excessCards = 10;
    static constexpr int totalLevel = 60;
    static constexpr int levelsPerArea = 20;
    static constexpr float timeForDownBomb = 1.0f;
    static constexpr int maxTimeBonusCoin = 5000;
    static constexpr int TimeBonusClaimMinute = 1200;  // seconds, despite the name
    static constexpr int dailyBonusCoin = 3000;
    static constexpr int dailyBonusTicket = 2;
    static constexpr int videoBonusCoin = 1000;

    // By area number; entry 0 is never used. Cost of levels 3 and above.
    static constexpr std::array<int, 6> playCostArea{0, 500, 750, 1000, 1250, 1500};
    // By undo price index.
    static constexpr std::array<int, 6> undoCost{0, 50, 250, 500, 750, 1000};
    static constexpr std::array<int, 6> undoCostAdd{50, 50, 250, 500, 750, 1000};
    // By more-cards price index.
    static constexpr std::array<int, 5> moreCardCost{100, 500, 1000, 3000, 5000};
    static constexpr std::array<int, 5> moreCardAdd{50, 250, 1000, 1500, 2500};
    // Score of the n-th card of a streak, at index n - 1.
    static constexpr std::array<int, 10> streakReward{4, 6, 7, 9, 11, 14, 17, 21, 25, 30};
};
