#pragma once
// The tutorial's steps (`TutorialScript.TutorialStep`), by value. The board asks the running step
// through deck::IsTutorial() before it takes a tap.
#include <cstddef>
#include <cstdint>

#include "profile/data_info.hpp"

enum class TutorialStep : std::int32_t {
    None = 0,
    Undo = 1,
    MoreCard = 2,
    HowToPlay = 3,
    HowToWin = 4,
    FlipDeck = 5,
    Wild = 6,
    Web = 7,
    SnakeKnife = 8,
    Bomb = 9,
    Up = 10,
    Down = 11,
};

// The profile keeps one done flag per step, indexed by the step's value.
static_assert(DataInfo::tutorial_count == static_cast<std::size_t>(TutorialStep::Down) + 1);
