/*
 * Fills and runs the result dialog of a board. End_screen_type picks the title and buttons and
 * UpdateFinalInfo writes the score lines; one of the ShowEndScreenWithSound methods then slides
 * the dialog in. After a win's slide FlyCoins runs, so set_balance_before must have been called by
 * then. isBeingBusy decides whether the player may dismiss the dialog: a win or a loss without
 * cancel sets it. A press outside or cancel_by_key sets it too, just before calling the deck's
 * CancelEndGame.
 */
#include "frontend/end_screen.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "board/deck.hpp"
#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/fly_coins.hpp"
#include "profile/constants.hpp"
#include "profile/data_manager.hpp"
#include "profile/number_format.hpp"
#include "profile/tutorial_step.hpp"

using namespace pellavo;

namespace {

void show(const Ref<GameObject>& g, bool on) {
    if (GameObject* o = g.get()) o->set_active(on);
}

void set_text(const Ref<Text>& t, std::string s) {
    if (Text* x = t.get()) x->text = std::move(s);
}

}  // namespace

void end_screen::End_screen_type(bool win, bool /*recap*/) {
    show(tree_star_element, false);
    // All four are hidden first, since buttons left from an earlier result would otherwise stay up
    // beside the new ones.
    for (auto* b : {&replay_button, &continue_button, &retry_button, &quit_button}) show(*b, false);
    auto* info = dialog ? dialog->game_object().get_component<frontend::DialogInfo>() : nullptr;
    if (win) {
        set_text(end_screen_name, "YOU WIN");
        show(replay_button, true);
        show(continue_button, true);
        // The name must match an entry of info->buttons in make_end_screen, because Enter presses
        // the button it names.
        if (info) info->main = "continue";
        return;
    }
    if (info) info->main = "retry";
    const bool taught = DataManager::Data.Tutorials[static_cast<std::size_t>(TutorialStep::HowToPlay)];
    // Before the first lesson is done a lost board can only be tried again. The retry button
    // goes back beside quit afterwards, or the two would overlap on a later loss.
    if (GameObject* b = retry_button.get())
        if (auto* rt = b->get_component<RectTransform>()) {
            // The home x is read once, before the assignment below can put 0 there; reading it on
            // each loss could take that 0 for the home.
            if (!retry_home_known_) {
                retry_home_x_ = rt->anchored_position.x;
                retry_home_known_ = true;
            }
            rt->anchored_position.x = taught ? retry_home_x_ : 0.0f;
        }
    show(retry_button, true);
    if (taught) show(quit_button, true);
    set_text(end_screen_name, "YOU LOSE");
}

void end_screen::UpdateFinalInfo(bool win, int cardsSaved) {
    show(tree_star_element, false);
    if (!win) {
        show(space, true);
        show(card_count, false);
        show(levelBonus, true);
        set_text(levelBonusText, "Level Bonus: 0");
        set_text(final_score, "Total: 0");
        return;
    }
    show(space, false);
    show(card_count, true);
    std::string saved = "Card Saved: " + std::to_string(cardsSaved);
    if (cardsSaved > 0) saved += " x " + std::to_string(Constants::excessCards);
    set_text(card_saved, saved);
    show(levelBonus, true);
    const int area = std::max(1, DataManager::Data.currentArea);
    // Area 1 gives levelWin alone, area 3 gives levelWin + 2 * levelWinAdd. A currentArea of 0
    // counts as area 1, so levelWinAdd is not subtracted.
    const int bonus = Constants::levelWin + Constants::levelWinAdd * (area - 1);
    set_text(levelBonusText, "Level Bonus: " + profile::format_n0(bonus));
    finalScoreLevel = bonus + Constants::excessCards * cardsSaved;
    set_text(final_score, "Total: " + profile::format_n0(finalScoreLevel));
}

void end_screen::ShowEndScreenWithSoundWin() {
    // The callback holds a ref and tests it, so a slide that ends after the dialog is gone does
    // nothing.
    Ref<end_screen> self(this);
    DialogAction::MoveIn(
        modelPanel.get(), dialog.get(),
        [self] {
            if (end_screen* s = self.get()) s->FlyCoins();
        },
        false);
    isBeingBusy = true;
}

void end_screen::ShowEndScreenWithSoundLose(bool allowCancel) {
    DialogAction::MoveIn(modelPanel.get(), dialog.get(), nullptr, false);
    isBeingBusy = !allowCancel;
}

void end_screen::Show_end_screen(bool show_it, bool allowCancel) {
    if (!show_it) {
        show(modelPanel, false);
        return;
    }
    DialogAction::MoveIn(modelPanel.get(), dialog.get());
    isBeingBusy = !allowCancel;
}

void end_screen::hideMe(std::function<void()> action) {
    DialogAction::MoveOut(modelPanel.get(), dialog.get(), std::move(action));
}

bool end_screen::showing() const {
    const GameObject* p = modelPanel.get();
    return p && p->active_in_hierarchy();
}

double end_screen::update_due_in() const {
    return pellavo::input().pointer_down && showing() ? 0 : std::numeric_limits<double>::infinity();
}

void end_screen::update() {
    if (DialogAction::NumDialogShown() == 1 && showing() && !isBeingBusy) HideIfClickedOutside();
}

bool end_screen::cancel_by_key() {
    if (isBeingBusy || !showing() || DialogAction::NumDialogShown() != 1) return false;
    // Set before the deck is called, so a second Escape or a press outside meets the busy test and
    // cannot cancel twice.
    isBeingBusy = true;
    if (deck* d = deck::this_deck) d->CancelEndGame();
    return true;
}

void end_screen::HideIfClickedOutside() {
    if (!DialogAction::PressedOutside(modelPanel.get(), dialog.get())) return;
    isBeingBusy = true;
    if (deck* d = deck::this_deck) d->CancelEndGame();
}

void end_screen::FlyCoins() {
    // The award is already in the balance, so the counter is first put back to the amount before
    // it; the flight then has something to count up.
    if (deck* d = deck::this_deck) d->show_credit(balance_before_);
    GameObject* holder = modelPanel.get();
    GameObject* coin = flyGold.get();
    Text* from = final_score.get();
    RectTransform* to = iconGold.get();
    if (!holder || !coin || !from || !to) return;
    auto* from_rt = from->game_object().get_component<RectTransform>();
    if (!from_rt) return;
    frontend::FlyCoins(*holder, *coin, *from_rt, *to);
}
