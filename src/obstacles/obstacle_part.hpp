#pragma once
// Obstacles, boosters and wild cards as the board controller carries them: the padlocks ticking
// with draws, the bomb's explosion, the knife and the pile-kill with their undo (obstacles/),
// the armed booster, the bonus buttons and the wild-card row.
#include <memory>
#include <vector>

#include "board/card.hpp"
#include "board/deck_part.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"

class obstacle_part : public deck_part<obstacle_part> {
  public:
    // Effect objects of the play scene; entry 9 is the explosion.
    std::vector<pellavo::Ref<pellavo::GameObject>> particlesObj;
    // A bomb went off: the board is falling off the table and takes no more moves.
    bool bomb_exploded = false;

    // Board start: a board that exploded is put back on the table.
    void restart_obstacles();

    void RunningPadlockCards();
    void UndoRunningPadlockCards();
    pellavo::Routine TakeCardFromTargetKillOnBoard();
    pellavo::Routine Take_clone_card_from_padlock(bool undo);
    void Damage_all_free_royal_padlocks();
    void Repair_last_royal_padlocks_damaged();
    // Index in cards_on_board of the first free, active snake card, or -1.
    int FoundSnakeCard();

    // ---- Bomb (obstacles/bomb.cpp) ----
    void ExploreBomb(pellavo::Vec3 explorePos);
    pellavo::Routine FallDownAllCards(pellavo::Vec3 explorePos);

    // ---- Knife and snake (obstacles/knife_snake.cpp) ----
    void MoveTheCardToKillSnakeCard(card& theCard, int snakeIndex);
    pellavo::Routine MoveKnifeToKillSnake(pellavo::Ref<card> knifeCard, pellavo::Ref<card> snakeCard);
    pellavo::Routine MoveKnifeCardBack(pellavo::Ref<card> knifeCard, pellavo::Ref<card> snakeCard);
    void UndoKnifeCardKillSnakeCard(card& knifeCard, card& snakeCard);

    // ---- Pile-kill (obstacles/pile_kill.cpp) ----
    void MoveTargetDeckToKillCardOnBoard(card& theCard);
    pellavo::Routine MoveTargetDeskToKill(pellavo::Ref<card> theCard);
    pellavo::Routine UpdateToThePreviousTargetDeck(bool hasPrevious);
    pellavo::Routine MoveDeckCardBack(pellavo::Ref<card> lastCard, card_record lastDeckCard);
    void UndoTargetDeckKillCardOnBoard(card& lastCard, card_record lastDeckCard);

  private:
    // Where the stock stood before an explosion moved it down.
    pellavo::Vec3 stock_position_before_fall_{};
    bool stock_moved_by_fall_ = false;
    // Pile-kills that took the only pile card: their undo puts back the card drawn from the
    // stock, or drops the entry the pile kept when the stock was out. Keyed by the card that
    // flew, which the undo record carries.
    struct pile_kill_last_card {
        card_record flown;
        bool drew = false;
    };
    std::vector<pile_kill_last_card> pile_kill_last_cards_;
};
