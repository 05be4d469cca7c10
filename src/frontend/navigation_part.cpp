// Leaving or repeating a board, and the play scene's small dialogs.
#include "frontend/navigation_part.hpp"

#include <algorithm>
#include <utility>

#include "board/deck.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/hud_layout.hpp"
#include "frontend/options.hpp"
#include "frontend/safe_area.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "profile/data_manager.hpp"
#include "profile/statistics.hpp"
#include "services/ads_manager.hpp"

using namespace pellavo;
using frontend::PlaySceneScript;

// The controller is looked up on the board's own game object at each call, not kept. The result is
// null when that object has none, so each caller tests it before use.
PlaySceneScript* navigation_part::scene_script() {
    return self().game_object().get_component<PlaySceneScript>();
}

// ---- result buttons -----------------------------------------------------------------------------

void navigation_part::Quit() { result_button(option_next::quit_game); }
void navigation_part::Go_to_next_board() { result_button(option_next::continue_game); }
void navigation_part::Retry() { result_button(option_next::retry_game); }
void navigation_part::Replay() { result_button(option_next::replay_game); }

// All four result buttons come through here: statistics are settled, the result dialog slides out,
// and only then does showInterstitial take the choice on. The order matters, since the advert and
// the next scene must not start over a dialog still on screen.
void navigation_part::result_button(option_next option) {
    // The result dialog stays live while it slides out: a second press would continue twice.
    if (result_chosen_) return;
    // Set before the slide-out starts, so a press during it finds the flag up.
    // arm_result_buttons() or the end of DoReplay() lowers it again.
    result_chosen_ = true;
    profile::Statistics::settle();
    // The action may run after the board is gone, so it holds a Ref and asks for the deck again
    // when it runs. A dead deck makes the press do nothing.
    Ref<deck> d(&self());
    auto then = [d, option] {
        if (deck* live = d.get()) live->showInterstitial(option);
    };
    if (hide_result_screen)
        hide_result_screen(then);
    else
        then();
}

// With an advert loaded, the choice waits for the advert's callback; without one it goes on at
// once. Both ways lead to AfterShowInterstitial with the same option.
void navigation_part::showInterstitial(option_next option) {
    Ref<deck> d(&self());
    AdsManager& ads = AdsManager::Instance();
    if (ads.IsInterstitialLoaded()) {
        ads.showInterstitial([d, option] {
            if (deck* live = d.get()) live->AfterShowInterstitial(option);
        });
    } else {
        AfterShowInterstitial(option);
    }
}

// Decides who carries out the choice. A replay stays with the board itself, even when there is a
// keeper; the other choices go to the keeper if there is one, otherwise to the play scene's
// controller.
void navigation_part::AfterShowInterstitial(option_next option) {
    if (option == option_next::replay_game) {
        DoReplay();
        return;
    }
    // Asked before the controller is looked up, so a board with a keeper does not need a
    // PlaySceneScript.
    if (self().keeper_exists()) {
        self().keeper_route(option);
        return;
    }
    PlaySceneScript* scene = scene_script();
    if (!scene) {
        log_error("AfterShowInterstitial: the play scene has no PlaySceneScript");
        return;
    }
    switch (option) {
        case option_next::quit_game:
            scene->DoQuit();
            break;
        case option_next::continue_game:
            scene->DoContinue();
            break;
        case option_next::retry_game:
            scene->DoRetry();
            break;
        // Replay has already returned at the top of the method, so nothing is left to do here.
        case option_next::replay_game:
            break;
    }
}

void navigation_part::DoReplay() {
    log_debug("Replay");
    deck& d = self();
    // Take back what this board added to the level's running totals, then deal it again.
    const auto at = static_cast<std::size_t>(std::max(d.current_board, 0));
    // Read now because the flag itself is reset further down. The max above turns a negative board
    // number into 0 before the cast, which would otherwise make it a huge index, and a board past
    // the end of the list counts as not cleared.
    const bool cleared =
        at < d.all_cards_collected_in_this_board.size() && d.all_cards_collected_in_this_board[at];
    // The level's score and its counts of cleared boards are corrected only when goals are summed
    // over all boards. The combo, gold card and star totals below are corrected in either case.
    if (d.win_condition_must_be_reach_selected ==
        win_condition_must_be_reach::as_sum_of_all_boards_into_array) {
        // With 500 in the running total and a current score of 200, 300 remains and current_score
        // is set to the same 300. The total stops at 0 and cannot go negative.
        d.score_gained_in_previous_boards = std::max(d.score_gained_in_previous_boards - d.current_score, 0);
        d.current_score = d.score_gained_in_previous_boards;
        if (cleared) d.collect_all_cards_in_n_boards_current_count -= 1;
        if (d.all_gold_cards_collected_in_this_board) d.collect_all_gold_cards_in_n_boards_current_count -= 1;
    }
    // The combo total goes back to its saved value, while the gold card and star totals have this
    // board's share subtracted.
    d.total_combo_sum = d.current_combo_sum_at_board_start;
    d.total_gold_cards_taken_in_all_boards -= d.gold_cards_taken;
    if (at < d.current_star_score.size()) d.total_star_score -= d.current_star_score[at];
    if (at < d.all_cards_collected_in_this_board.size()) d.all_cards_collected_in_this_board[at] = false;
    // The two lists may differ in length, so only goals present in both are looked at.
    const std::size_t goals =
        std::min(d.win_conditions_satisfied.size(), d.win_condition_satisfied_in_this_board.size());
    // A goal is withdrawn only if this board's own flag says it was met here. A goal without that
    // flag keeps its state.
    for (std::size_t j = 0; j < goals; ++j)
        if (d.win_condition_satisfied_in_this_board[j]) d.win_conditions_satisfied[j] = false;
    // The corrections above read this board's own counters and flags, so they must be finished
    // before the board is dealt again.
    d.Restart(true);
    // A replay goes on with the same deck object, so the flag from the last press has to be
    // lowered by hand.
    result_chosen_ = false;
}

// Does nothing once the board has ended, so a finished board is not counted as given up as well.
void navigation_part::end_board() {
    // The end of the board with its result, as the first out-of-moves offer ends it; a loss
    // this way counts as given up.
    if (self().game_end) return;
    profile::Statistics::board_given_up();
    self().EndGame();
}

// No result button is pressed on this path, so the statistics are settled here. It joins the
// replay route at showInterstitial and passes over the result dialog's slide-out and its one-press
// flag.
void navigation_part::restart_board() {
    deck& d = self();
    if (d.game_end) return;  // the result screen has its own replay
    profile::Statistics::board_given_up();
    profile::Statistics::settle();
    showInterstitial(option_next::replay_game);
}

// ---- pause --------------------------------------------------------------------------------------

namespace {
// Shared by all boards, not held per board. Registering again replaces the earlier opener, and an
// empty function means there is none.
std::function<void()> g_open_coin_shop;
std::function<void()> g_open_keeper_pause;
}  // namespace

void navigation_part::set_coin_shop_opener(std::function<void()> open) { g_open_coin_shop = std::move(open); }
void navigation_part::set_keeper_pause_opener(std::function<void()> open) {
    g_open_keeper_pause = std::move(open);
}

void navigation_part::Pause_button() {
    if (self().keeper_exists() && g_open_keeper_pause) g_open_keeper_pause();
}

bool navigation_part::showPauseDialog() {
    // After its end the board has nothing to pause, and a Quit would end it twice.
    if (self().game_end) return false;
    // A board whose navigation was not built has no pause dialog, and the caller gets the same
    // false as after the board's end.
    frontend::PauseScript* p = pauseDialog.get();
    if (!p) return false;
    // showMe ignores the call if the dialog is already up; the answer is true all the same.
    p->showMe();
    return true;
}

// ---- message dialog -----------------------------------------------------------------------------

void navigation_part::show_message(const std::string& title, const std::string& text, bool ask_more_coins) {
    make_message_dialog();  // a board built without the play screen's dialogs still tells the player
    if (Text* t = dialogTitle.get()) t->text = title;
    if (Text* t = descriptionOK.get()) t->text = text;
    // Only OnOKButtonClicked lowers this flag. If a plain message replaces a not-enough-coins one
    // before OK is pressed, OK still leads to the shop.
    if (ask_more_coins) isAskMoreCoins = true;
    if (message_open_) return;  // already up: it shows the newest message
    message_open_ = true;
    DialogAction::MoveIn(modelOK.get(), dialogOK.get());
}

void navigation_part::ShowPurchaseFailDialog() { show_message("Purchase", "Purchasing Fail"); }

// The open flag drops before the slide-out, so a second press on the leaving dialog is ignored.
void navigation_part::OnOKButtonClicked() {
    if (!message_open_) return;
    message_open_ = false;
    if (isAskMoreCoins) {
        isAskMoreCoins = false;
        Ref<deck> d(&self());
        // The shop opens from the slide-out's callback, so the two dialogs do not overlap.
        DialogAction::MoveOut(modelOK.get(), dialogOK.get(), [d] {
            if (deck* live = d.get()) live->ShowIAPDialog();
        });
    } else {
        DialogAction::MoveOut(modelOK.get(), dialogOK.get());
    }
}

void navigation_part::ShowIAPDialog() {
    if (g_open_coin_shop) g_open_coin_shop();
}

// ---- congratulation -----------------------------------------------------------------------------

void navigation_part::showCongratulationDialog() {
    if (congratulation_open_) return;
    congratulation_open_ = true;
    DialogAction::MoveIn(modelCongratulation.get(), dialogCongratulation.get());
}

// OK closes the dialog and then quits through the scene's controller directly, with no advert and
// no result routing.
void navigation_part::OnOkCongratulationClicked() {
    if (!congratulation_open_) return;
    congratulation_open_ = false;
    Ref<deck> d(&self());
    DialogAction::MoveOut(modelCongratulation.get(), dialogCongratulation.get(), [d] {
        if (deck* live = d.get())
            if (PlaySceneScript* s = live->scene_script()) s->DoQuit();
    });
}

// ---- building -----------------------------------------------------------------------------------

void navigation_part::make_message_dialog() {
    // Both build_navigation and show_message call this, in either order; whichever comes first
    // builds the dialog and the other finds it ready.
    if (modelOK && dialogOK) return;
    Ref<deck> ref(&self());
    frontend::built_dialog ok = frontend::make_dialog("message", {760, 470});
    modelOK = ok.modelPanel;
    dialogOK = ok.dialog;
    dialogTitle = ok.title;
    descriptionOK = ok.text;
    frontend::add_dialog_button(ok, "ok", "OK", "Textures/UI/button_green", {0, -130}, {280, 100}, [ref] {
        if (deck* live = ref.get()) live->OnOKButtonClicked();
    });
    // main and back hold the button's name as given to add_dialog_button, not its label.
    ok.info->main = ok.info->back = "ok";
}

// The callbacks made here stay in dialogs and scene hooks long after this call, so each captures a
// Ref and tests the deck before using it.
void navigation_part::build_navigation(GameObject* hud_canvas) {
    deck& d = self();
    Ref<deck> ref(&d);

    make_message_dialog();

    frontend::built_dialog congrats = frontend::make_dialog("congratulation", {860, 500});
    congrats.title->text = "CONGRATULATIONS";
    congrats.text->text = "You have cleared every level!";
    modelCongratulation = congrats.modelPanel;
    dialogCongratulation = congrats.dialog;
    frontend::add_dialog_button(congrats, "ok", "OK", "Textures/UI/button_green", {0, -140}, {280, 100},
                                [ref] {
                                    if (deck* live = ref.get()) live->OnOkCongratulationClicked();
                                });
    congrats.info->main = congrats.info->back = "ok";

    frontend::PauseScript* pause = frontend::build_pause_dialog();
    // The pause dialog does not know the deck. It calls these two hooks after a confirmed Quit or
    // Restart, once its question has slid out.
    pause->end_board = [ref] {
        if (deck* live = ref.get()) live->end_board();
    };
    pause->restart_board = [ref] {
        if (deck* live = ref.get()) live->restart_board();
    };
    pauseDialog = pause;

    if (PlaySceneScript* scene = scene_script()) {
        scene->show_congratulation = [ref] {
            if (deck* live = ref.get()) live->showCongratulationDialog();
        };
        // The result tells whether there was something to pause. With a keeper the request is
        // handed over and counts as handled; without one, showPauseDialog decides.
        scene->show_pause = [ref] {
            deck* live = ref.get();
            if (!live) return false;
            if (live->keeper_exists()) {
                live->keeper_escape();
                return true;
            }
            return live->showPauseDialog();
        };
    }

    // Without a top bar only the pause button and the safe area are left out. The dialogs and the
    // scene's hooks are already in place by now.
    if (!hud_canvas) return;
    // The top bar's sides as menus the safe area moves; both rest at anchored x 0.
    auto side = [hud_canvas](const char* name) {
        GameObject* g = GameObject::create(name, &hud_canvas->transform());
        g->add_component<RectTransform>()->stretch();
        return g;
    };
    GameObject* left = side("leftMenuTop");
    GameObject* right = side("rightMenuTop");
    // The coins move under the left menu so that they shift together with it.
    if (Transform* coins = hud_canvas->transform().find("coins"))
        coins->set_parent(&left->transform(), false);

    using L = frontend::play_hud_layout;
    GameObject* pause_button = GameObject::create("pause_button", &right->transform());
    // The pivot is at the button's mid-height, so half its size is added below the margin. A
    // margin of 20 and a size of 80 would put the pivot at -60, and the button would span -20 to
    // -100.
    pause_button->add_component<RectTransform>()->place({1, 1}, {1, 0.5f},
                                                        {-L::side_margin, -L::top_margin - L::coin_size / 2},
                                                        {L::coin_size, L::coin_size});
    auto* bg = pause_button->add_component<Image>();
    bg->sprite = load_sprite("Textures/UI/button_round_blue");
    bg->preserve_aspect = true;
    auto* button = pause_button->add_component<Button>();
    // Area scenes have no keeper: their pause button opens the play scene's own dialog; a stage
    // board's opens the keeper's pause screen.
    button->add_listener([ref] {
        deck* live = ref.get();
        if (!live) return;
        if (live->keeper_exists())
            live->Pause_button();
        else
            live->showPauseDialog();
    });
    GameObject* icon = GameObject::create("icon", &pause_button->transform());
    auto* irt = icon->add_component<RectTransform>();
    irt->stretch();
    irt->set_offset_min({16, 16});
    irt->set_offset_max({-16, -16});
    auto* iimg = icon->add_component<Image>();
    iimg->sprite = load_sprite("Textures/UI/icon_pause");
    iimg->preserve_aspect = true;
    // The icon covers the button's picture, so it is left out of hit testing and presses land on
    // the button behind it.
    iimg->raycast_target = false;
    frontend::register_scene_button("pause", button);

    // Both menus already have their RectTransform, because side() adds it before it returns.
    frontend::SafeAreaScript::Menus menus;
    menus.leftMenuTop = left->get_component<RectTransform>();
    menus.rightMenuTop = right->get_component<RectTransform>();
    GameObject* area = GameObject::create("safe_area", &hud_canvas->transform());
    area->add_component<RectTransform>()->stretch();
    auto* safe = area->add_component<frontend::SafeAreaScript>(menus);
    safe->reposition_wild_card = [ref] {
        if (deck* live = ref.get()) live->RePostionWildCard();
    };
}
