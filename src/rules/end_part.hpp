#pragma once
// The end of a board: the result screen and the three out-of-moves offers (end the board, five
// cards for coins, three for a video) that the stalemate check shows (rules/end_part.cpp).
#include "board/deck_part.hpp"
#include "platform/object.hpp"

class EndGame;

class end_part : public deck_part<end_part> {
  public:
    // Set at every board start; cleared once the three-card offer has been used.
    bool isShowFreeThreeCard = true;
    pellavo::Ref<EndGame> gameEndButton;
    pellavo::Ref<EndGame> freeFiveCardButton;
    pellavo::Ref<EndGame> freeThreeCardButton;

    void hide_end_game_offers();
    void hide_end_screen();
    void open_end_screen();
    // Ends the board with the result screen; a loss may be cancelled only with allowCancel.
    void Show_end_screen(bool allowCancel = true);

  protected:
    // The offers' buttons, made once per play scene when the scene gives none.
    void make_end_game_offers();
};
