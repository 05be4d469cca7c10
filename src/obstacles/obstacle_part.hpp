#pragma once
// Obstacles, boosters and wild cards as the board controller carries them: padlocks ticking
// with draws, the armed booster, the bonus buttons and the wild-card row
// (obstacles/obstacle_part.cpp). Empty until the obstacles are built, except the snake search.
#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "platform/routine.hpp"

class obstacle_part : public deck_part<obstacle_part> {
  public:
    // Armed booster; a tap on a board card waits while one is armed.
    bonus_type current_bonus_selected = bonus_type::none;
    bonus_type previous_bonus_selected = bonus_type::none;

    void RunningPadlockCards();
    void UndoRunningPadlockCards();
    void create_bonus_buttons();
    void Deselect_all_bonus_buttons();
    void setup_wild_card_row();
    void restart_wild_card_row();
    void update_wild_card_row_sprites();
    pellavo::Routine Take_card_from_wild_deck(bool undo);
    pellavo::Routine TakeCardFromTargetKillOnBoard();
    pellavo::Routine Take_clone_card_from_padlock(bool undo);
    void Damage_all_free_royal_padlocks();
    void Repair_last_royal_padlocks_damaged();
    // Undo of the obstacle moves: the pile-kill of a webbed card, the knife on a snake, a
    // spent booster charge, and the web hit a matched partner took instead of leaving.
    void UndoTargetDeckKillCardOnBoard(card* lastCard, card_record lastDeckCard);
    void UndoKnifeCardKillSnakeCard(card* knifeCard, card* snakeCard);
    void undo_use_bonus();
    void undo_pair_padlock_hit(card* hit_card);
    // Index in cards_on_board of the first free, active snake card, or -1.
    int FoundSnakeCard();
};
