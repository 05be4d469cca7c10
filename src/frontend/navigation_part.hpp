#pragma once
// Leaving or repeating a board, and the play scene's small dialogs (frontend/navigation_part.cpp):
// the result screen's four buttons through the optional interstitial advert, the replay in
// place, the message dialog, the congratulation dialog after the last level, and the pause entry
// points.
#include <functional>
#include <string>

#include "board/deck_part.hpp"
#include "frontend/play_scene_script.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace frontend {
class PauseScript;
}

class navigation_part : public deck_part<navigation_part> {
  public:
    using option_next = frontend::PlaySceneScript::option_next;

    pellavo::Ref<frontend::PauseScript> pauseDialog;
    pellavo::Ref<pellavo::GameObject> modelOK;
    pellavo::Ref<pellavo::RectTransform> dialogOK;
    pellavo::Ref<pellavo::Text> dialogTitle;
    pellavo::Ref<pellavo::Text> descriptionOK;
    pellavo::Ref<pellavo::GameObject> modelCongratulation;
    pellavo::Ref<pellavo::RectTransform> dialogCongratulation;
    pellavo::Ref<pellavo::GameObject> modelIAP;

    // The result dialog's slide-out (end_screen.hideMe): runs its action once the dialog has
    // gone. Set by the result screen; unset, the action runs at once.
    std::function<void(std::function<void()>)> hide_result_screen;
    // Opens the coin shop from the not-enough-coins message. The game's setup
    // (src/app/game_setup.cpp) registers the shop's opener; without one there is no shop to open
    // and the message just closes.
    static void set_coin_shop_opener(std::function<void()> open);
    // Opens the progress keeper's pause screen. The keeper (src/progress/game_master.cpp)
    // registers it when it wakes, since the board cannot see the keeper; without one the pause
    // button does nothing.
    static void set_keeper_pause_opener(std::function<void()> open);

    // The result screen's buttons.
    void Quit();
    void Go_to_next_board();
    void Retry();
    void Replay();
    void showInterstitial(option_next option);
    void AfterShowInterstitial(option_next option);
    void DoReplay();

    // Pause: the keeper's pause screen (none without a keeper), and the play scene's own dialog.
    void Pause_button();
    // False when there is nothing to pause (the board has ended).
    bool showPauseDialog();
    // The pause dialog's Quit: the board ends as the first out-of-moves offer ends it.
    void end_board();
    // The pause dialog's confirmed Restart: the board counts as given up and is dealt again the
    // way the result screen's replay deals it (its interstitial included, nothing paid).
    void restart_board();

    // The message dialog: a title, a text and OK. With ask_more_coins (the not-enough-coins
    // message) its OK goes on to the coin shop.
    void show_message(const std::string& title, const std::string& text, bool ask_more_coins = false);
    void make_message_dialog();
    void ShowPurchaseFailDialog();
    void OnOKButtonClicked();
    void ShowIAPDialog();

    void showCongratulationDialog();
    void OnOkCongratulationClicked();

    // The play scene's navigation: the dialogs, the top bar's pause button, and the scene
    // controller's hooks. Run once by the scene builder, on the top bar's canvas.
    void build_navigation(pellavo::GameObject* hud_canvas);
    // The result screen is up again: its buttons take one press.
    void arm_result_buttons() { result_chosen_ = false; }

  private:
    frontend::PlaySceneScript* scene_script();
    // One press per showing of the result screen; the others are ignored.
    void result_button(option_next option);

    bool isAskMoreCoins = false;
    bool result_chosen_ = false;
    bool message_open_ = false;
    bool congratulation_open_ = false;
};
