#pragma once
// The end of a board: the result screen (frontend/end_screen.hpp) with its win and loss sequences,
// the three out-of-moves offers that the stalemate check shows (end the board, five cards for
// coins, three for a video) (rules/end_part.cpp).
#include <functional>
#include <string>

#include "board/deck_part.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"
#include "platform/ui.hpp"

class EndGame;
class end_screen;

class end_part : public deck_part<end_part> {
  public:
    pellavo::Ref<end_screen> my_end_screen;
    // Set at every board start; cleared once the three-card offer has been used.
    bool isShowFreeThreeCard = true;
    pellavo::Ref<::EndGame> gameEndButton;
    pellavo::Ref<::EndGame> freeFiveCardButton;
    pellavo::Ref<::EndGame> freeThreeCardButton;

    // Ends the board: won or lost by the goals.
    void Show_end_screen(bool allowCancel = true);
    pellavo::Routine You_win();
    pellavo::Routine You_lose(bool allowCancel);
    // A win's award with the board's progress (the level, the lessons of level 1, or the
    // stage's record), saved together.
    void pay_win(int award);
    // A cancellable loss closed by a tap outside: play goes on.
    void CancelEndGame();
    // The tutorial's marker on the five-card (1) or three-card (2) offer; null without one.
    pellavo::Ref<pellavo::Image> offer_highlight(int id) const;
    // The three offers. EndGame() names the first; the offer type is ::EndGame.
    void EndGame();
    void FreeFiveCard();
    void FreeThreeCard();
    void AfterShowRewardAds();
    void OnAdsClosed();

    // Through the board's message dialog (frontend/navigation_part.hpp).
    void showNotEnoughDialog();
    void showNoVideoDialog(const std::string& description);

    void hide_end_game_offers();
    void hide_end_screen();

  protected:
    // The offers' buttons, made once per play scene when the scene gives none.
    void make_end_game_offers();
    // The result dialog, made once per play scene when the scene gives none.
    void make_end_screen();
};

// Automation: state["result"] (null, or the result dialog's title, lines and visible buttons),
// state["offers"] (the three offers' visibility) and {"cmd":"offer","id":0|1|2}.
void register_end_commands();
