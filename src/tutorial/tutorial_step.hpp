#pragma once
// The tutorial's steps (`TutorialScript.TutorialStep`), by value. The board asks the running step
// through deck::IsTutorial() before it takes a tap.
#include <cstdint>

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
