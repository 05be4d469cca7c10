#pragma once
// The player's lasting state: one small record, written whole to the save file.
#include <array>
#include <cstddef>

static_assert(sizeof(int) == 4, "the save file stores these fields as 32-bit integers");

struct DataInfo {
    static constexpr std::size_t tutorial_count = 12;

    // Declaration order is the order of the members in the save file.
    bool IAmNew = false;  // true once the first-run grant was given
    bool MusicOff = false;
    bool SoundOff = false;
    int currentArea = 1;
    int CurrentLevel = 1;
    int MaxLevel = 0;  // highest level won; 0 = none yet
    bool UsedFreeWildCard = false;
    int Golds = 0;
    std::array<bool, tutorial_count> Tutorials{};  // done flags, by tutorial step number
    int timeBonusCoinBegin = 0;                    // Unix seconds
    int lastDailyBonusDate = 0;                    // UTC yyyymmdd
    int freeTick = 0;

    friend bool operator==(const DataInfo&, const DataInfo&) = default;
};
