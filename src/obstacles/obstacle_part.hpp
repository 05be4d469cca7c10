#pragma once
// Obstacles, boosters and wild cards as the board controller carries them: padlocks ticking
// with draws, the armed booster, the bonus buttons and the wild-card row
// (obstacles/obstacle_part.cpp). Empty until the obstacles are built, except the snake search.
#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "platform/routine.hpp"

class obstacle_part : public deck_part<obstacle_part> {
  public:
    void RunningPadlockCards();
    void UndoRunningPadlockCards();
    pellavo::Routine TakeCardFromTargetKillOnBoard();
    pellavo::Routine Take_clone_card_from_padlock(bool undo);
    void Damage_all_free_royal_padlocks();
    void Repair_last_royal_padlocks_damaged();
    // Index in cards_on_board of the first free, active snake card, or -1.
    int FoundSnakeCard();
};
