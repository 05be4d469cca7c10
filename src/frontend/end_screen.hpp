#pragma once
// The result dialog of a board: the title, the buttons allowed for the result, the saved-cards,
// bonus and total lines, and the coin fly of the award once a win has slid in. A
// loss that may be cancelled closes when the player presses outside it.
#include <functional>
#include <limits>

#include "platform/object.hpp"
#include "platform/ui.hpp"

class end_screen : public pellavo::Component {
  public:
    pellavo::Ref<pellavo::Text> end_screen_name;
    pellavo::Ref<pellavo::GameObject> tree_star_element;
    pellavo::Ref<pellavo::GameObject> card_count;
    pellavo::Ref<pellavo::Text> card_saved;
    pellavo::Ref<pellavo::GameObject> levelBonus;
    pellavo::Ref<pellavo::Text> levelBonusText;
    pellavo::Ref<pellavo::GameObject> space;
    pellavo::Ref<pellavo::Text> final_score;
    pellavo::Ref<pellavo::GameObject> replay_button, continue_button, retry_button, quit_button;
    pellavo::Ref<pellavo::GameObject> modelPanel;
    pellavo::Ref<pellavo::RectTransform> dialog;
    pellavo::Ref<pellavo::RectTransform> iconGold;
    pellavo::Ref<pellavo::GameObject> flyGold;

    void End_screen_type(bool win, bool recap);
    void UpdateFinalInfo(bool win, int cardsSaved = 0);
    void ShowEndScreenWithSoundWin();
    void ShowEndScreenWithSoundLose(bool allowCancel);
    void Show_end_screen(bool show, bool allowCancel);
    void hideMe(std::function<void()> action);
    void HideIfClickedOutside();
    // Sends the coins from the total line to the coin icon and runs the counter up to the
    // balance; the award was paid with the win (end_part::pay_win).
    void FlyCoins();
    void set_balance_before(int golds) { balance_before_ = golds; }

    void update() override;
    // Only a press outside acts: input brings its frame; a held pointer is checked every frame.
    double update_due_in() const override;

    int award() const { return finalScoreLevel; }
    bool busy() const { return isBeingBusy; }
    // Escape on a loss that may be cancelled: closes it as a tap outside would.
    bool cancel_by_key();
    // On screen: the backdrop is up (also while sliding in or out).
    bool showing() const;

  private:
    bool isBeingBusy = false;
    int finalScoreLevel = 0;
    int balance_before_ = 0;
    float retry_home_x_ = 0;
    bool retry_home_known_ = false;
};
