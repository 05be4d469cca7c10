// The wild-card row and the board wild card: filling and emptying the row, playing a row card,
// the free take and its undo, and the purchase with its failure dialog.
#include <algorithm>

#include "frontend/dialog_action.hpp"
#include "frontend/flow_dialog.hpp"
#include "frontend/test_store.hpp"
#include "platform/log.hpp"
#include "services/iap_manager.hpp"
#include "wild_support.hpp"

using namespace wild_test;
using joker = card_class::joker_type;

namespace {

// Exercises the row of wild cards and the board's own wild card on a dealt board, by tapping their
// objects and then reading the deck, the pile and the price label. Moves take game time, so a tap
// is followed by wait() before its result on the pile is read. The first board wild card is free;
// after that a tap goes to the purchase service, which the tests answer by hand through store().
// undo_take() stands in for the undo step, and failure_dialogs() counts the purchase error windows
// on screen.
class WildCardTest : public WildTest {
  protected:
    // The price is deliberately unlike the $0.99 fallback, so a label check can tell the store's
    // own text from the built-in one.
    void SetUp() override {
        WildTest::SetUp();
        pellavo::set_purchase_service(std::make_unique<pellavo::LocalPurchaseService>(
            true, std::vector<pellavo::Product>{{WildCard::wildcard_product_id, "1,29 €"}}));
    }
    // The cast holds only while the installed service is a LocalPurchaseService; the test that
    // installs make_test_store() does not call this.
    pellavo::LocalPurchaseService& store() {
        return static_cast<pellavo::LocalPurchaseService&>(pellavo::purchase_service());
    }
    // Lists only the filled slots, in order, as rank and joker type. A joker has rank -99.
    std::vector<std::pair<int, joker>> slots() {
        std::vector<std::pair<int, joker>> out;
        for (int i = 0; i < row().current_wild_cards; ++i)
            out.push_back({row().slot(i)->my_rank, row().slot(i)->my_joker});
        return out;
    }
    // What the undo step does with a take from the wild deck: the entry below the top becomes
    // current again (the empty record when there is none) and the top entry goes.
    void undo_take() {
        auto& pile = d->target_deck_cards;
        // The entry below is fetched while the top one is still on the pile. With one entry or
        // none there is nothing below, so an empty record takes its place.
        card_record below = pile.size() > 1 ? pile[pile.size() - 2] : new_card_class();
        // The switch of the current card comes before the pop, so the card being taken back is
        // still the top of the pile during this call.
        d->New_current_deck_card(below, board::last_move::take_card_from_wild_deck, true);
        if (!pile.empty()) pile.pop_back();
        wait(1.0);
    }
    // Recognises the window by its object name, its parent's name and its title, so another open
    // dialog is not counted. The order of the tests matters: each pointer is checked before it is
    // used.
    static int failure_dialogs() {
        int n = 0;
        for (const auto& s : DialogAction::shown())
            if (s.dialog && s.dialog->game_object().name() == "dialog" &&
                s.dialog->transform().parent()->game_object().name() == "message" &&
                s.dialog->game_object().get_component<frontend::DialogInfo>() &&
                s.dialog->game_object().get_component<frontend::DialogInfo>()->text->text ==
                    "Purchasing Fail")
                ++n;
        return n;
    }
};

}  // namespace

TEST_F(WildCardTest, AFullRowRefusesASixthCard) {
    play(board_test::spread_board(3));
    // Ranks 0 to 4 fill all five slots, which makes the last card's rank 4 the sign that the sixth
    // card replaced nothing.
    for (int r = 0; r < 5; ++r) row().Add_wild_card(r, joker::none);
    // Capture starts after the row is full, so the message can only come from the refused add.
    pellavo::start_log_capture();
    row().Add_wild_card(9, joker::none);
    const auto lines = pellavo::stop_log_capture();
    EXPECT_EQ(row().current_wild_cards, 5);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Can't add more wild cards") != std::string::npos;
    }));
    EXPECT_EQ(slots().back().first, 4);
}

TEST_F(WildCardTest, RemovingAndInsertingShiftTheSlotsAndARestartEmptiesTheRow) {
    play(board_test::spread_board(3));
    row().Add_wild_card(2, joker::none);
    row().Add_wild_card(7, joker::none);
    row().Add_wild_card(-99, joker::normal);
    // Slot 1 holds the 7. Taking it out moves the joker from slot 2 to slot 1, which leaves slot 2
    // empty.
    row().Remove_card(1);
    EXPECT_EQ(slots(), (std::vector<std::pair<int, joker>>{{2, joker::none}, {-99, joker::normal}}));
    EXPECT_FALSE(row().my_cards[2]->active_self()) << "the last filled slot is hidden";
    EXPECT_TRUE(row().my_cards[1]->active_self());
    // Inserting at slot 0 pushes both remaining cards up by one instead of overwriting the first.
    row().Insert_card(0, 11, joker::none);
    EXPECT_EQ(slots(), (std::vector<std::pair<int, joker>>{
                           {11, joker::none}, {2, joker::none}, {-99, joker::normal}}));
    // This test has not saved the row yet, so the restart has nothing to bring back.
    d->Restart(true);
    EXPECT_EQ(row().current_wild_cards, 0);
    for (auto& s : row().my_cards) EXPECT_FALSE(s->active_self());

    // A saved row comes back whole at a replay.
    row().Add_wild_card(5, joker::none);
    row().Add_wild_card(-99, joker::normal);
    row().Save_this_deck();
    // The removal comes after the save, so getting both cards back proves that the restart reads
    // the saved row and not the current one.
    row().Remove_card(0);
    d->Restart(true);
    EXPECT_EQ(slots(), (std::vector<std::pair<int, joker>>{{5, joker::none}, {-99, joker::normal}}));
}

TEST_F(WildCardTest, ASkinChangeGivesEveryRowCardTheImageOfItsOwnRank) {
    play(board_test::spread_board(3));
    // The ranks differ from the slot numbers on purpose: an image picked by slot instead of rank
    // would show up as wrong.
    row().Add_wild_card(3, joker::none);
    row().Add_wild_card(-99, joker::normal);
    row().Add_wild_card(12, joker::none);
    for (int r = 0; r < 13; ++r)
        d->wild[r] = pellavo::load_sprite("Textures/Cards/face_1_" + std::to_string(r));
    d->wild_joker = pellavo::load_sprite("Textures/Cards/joker_red");
    d->Update_sprites_in_existing_cards();
    auto sprite = [&](int i) {
        return row().slot(i)->game_object().get_component<pellavo::SpriteRenderer>()->sprite;
    };
    EXPECT_EQ(sprite(0), d->wild[3]);
    // The joker's rank of -99 cannot index the thirteen rank images, so it needs an image of its
    // own.
    EXPECT_EQ(sprite(1), d->wild_joker);
    EXPECT_EQ(sprite(2), d->wild[12]);
}

TEST_F(WildCardTest, ARowCardGoesOnThePileAndItsUndoBringsItBackToItsSlot) {
    play(board_test::spread_board(3));
    row().Add_wild_card(4, joker::none);
    row().Add_wild_card(-99, joker::normal);
    row().Add_wild_card(9, joker::none);
    const std::size_t pile = d->target_deck_cards.size();
    // A copy of the card, not the pointer, because the current card changes with each take and the
    // old values are compared at the end.
    const card_class before = *d->current_deck_card;
    pellavo::tap_object(row().slot(1)->game_object());
    wait(1.0);
    EXPECT_EQ(d->current_deck_card->joker_type_selected, joker::normal) << "the joker is the current card";
    ASSERT_EQ(d->target_deck_cards.size(), pile + 1);
    // The row closes the gap: 4, joker, 9 becomes 4, 9, so the next tap on slot 0 plays the 4.
    EXPECT_EQ(slots(), (std::vector<std::pair<int, joker>>{{4, joker::none}, {9, joker::none}}));
    EXPECT_TRUE(d->player_can_move);

    pellavo::tap_object(row().slot(0)->game_object());
    wait(1.0);
    EXPECT_EQ(d->current_deck_card->rank, 4);
    EXPECT_EQ(d->current_deck_card->suit, -99) << "the row keeps no suit";
    EXPECT_EQ(d->target_new_card->sprite, d->wild[4]) << "the pile shows the row's image";

    // Newest first: the 4 returns to slot 0, giving 4, 9, and then the joker returns to slot 1
    // between them. Each card's slot has to be remembered for this to work.
    undo_take();
    undo_take();
    EXPECT_EQ(slots(),
              (std::vector<std::pair<int, joker>>{{4, joker::none}, {-99, joker::normal}, {9, joker::none}}));
    EXPECT_EQ(d->target_deck_cards.size(), pile);
    EXPECT_EQ(d->current_deck_card->suit, before.suit);
    EXPECT_EQ(d->current_deck_card->rank, before.rank);
}

TEST_F(WildCardTest, ARowTapWithABoosterArmedOnlyDisarms) {
    play(board_test::spread_board(3));
    row().Add_wild_card(4, joker::none);
    // Arms the first booster, so the tap on the row has something to cancel; the card must stay in
    // its slot.
    d->bonus_button_script[0]->Click_me();
    pellavo::tap_object(row().slot(0)->game_object());
    EXPECT_EQ(d->current_bonus_selected, bonus_type::none);
    EXPECT_EQ(row().current_wild_cards, 1);
}

TEST_F(WildCardTest, TheFreeTakeShowsThePriceAndItsUndoBringsBackFree) {
    play(board_test::spread_board(3));
    EXPECT_EQ(wild_card().label(), "Free");
    const std::size_t pile = d->target_deck_cards.size();
    pellavo::tap_object(d->wildCardObj.get()->transform().game_object());
    wait(1.0);
    // The purchase service was not asked at all, so the free take works without the store.
    EXPECT_TRUE(store().started.empty()) << "the first one costs nothing";
    EXPECT_EQ(d->current_deck_card->card_type_selected, card_class::card_type::WildCard);
    EXPECT_EQ(d->target_new_card->sprite, d->wild_card_sprite);
    ASSERT_EQ(d->target_deck_cards.size(), pile + 1);
    EXPECT_EQ(wild_card().label(), "1,29 €") << "the store's own price text";
    EXPECT_TRUE(DataManager::Data.UsedFreeWildCard);

    undo_take();
    EXPECT_EQ(wild_card().label(), "Free");
    // The undo gives back the free take itself, not only the label; otherwise the next tap would
    // cost money.
    EXPECT_FALSE(DataManager::Data.UsedFreeWildCard);
    EXPECT_EQ(d->target_deck_cards.size(), pile);
    EXPECT_TRUE(d->player_can_move);
}

TEST_F(WildCardTest, UndoingAWildCardThatIsThePilesOnlyEntryLeavesNoCurrentCard) {
    play(board_test::spread_board(3));
    pellavo::tap_object(d->wildCardObj->transform().game_object());
    wait(1.0);
    auto& pile = d->target_deck_cards;
    // Keeps only the newest entry. The take above guarantees that there is one, so end() - 1 is
    // valid here.
    pile.erase(pile.begin(), pile.end() - 1);  // nothing under the wild card
    undo_take();
    EXPECT_TRUE(d->current_deck_card->is_empty());
    // The empty record must also reset the card type, or the deck would still treat the current
    // card as a wild card.
    EXPECT_EQ(d->current_deck_card->card_type_selected, card_class::card_type::normal);
    EXPECT_FALSE(d->target_new_card->enabled()) << "the pile shows no card";
    EXPECT_TRUE(pile.empty());
    EXPECT_EQ(wild_card().label(), "Free");
    EXPECT_TRUE(d->player_can_move);
}

TEST_F(WildCardTest, WithoutAReadyStoreTheLabelFallsBackAndAPurchaseFailsAtOnce) {
    // Installed before play(), so the board meets a store that is not ready from its first moment.
    pellavo::set_purchase_service(
        std::make_unique<pellavo::LocalPurchaseService>(false, std::vector<pellavo::Product>{}));
    play(board_test::spread_board(3));
    // This tap uses up the free take, so the second one below has to go to the store.
    pellavo::tap_object(d->wildCardObj->transform().game_object());
    wait(1.0);
    EXPECT_EQ(wild_card().label(), "$0.99");
    const std::size_t pile = d->target_deck_cards.size();
    pellavo::tap_object(d->wildCardObj->transform().game_object());
    EXPECT_EQ(failure_dialogs(), 1) << "the store is not ready";
    // The failure comes before a purchase is begun, so the store has nothing to answer.
    EXPECT_TRUE(store().started.empty());
    // Waits before comparing the pile, so a card that arrived late would still be noticed.
    wait(2.0);
    EXPECT_EQ(d->target_deck_cards.size(), pile);
    EXPECT_EQ(wild_card().label(), "$0.99");
}

TEST_F(WildCardTest, AStoreThatDoesNotKnowTheProductShowsTheFallbackPrice) {
    DataManager::Data.UsedFreeWildCard = true;
    // Ready, but with an empty product list: the price is missing for another reason than in the
    // test before, and the label must come out the same.
    pellavo::set_purchase_service(
        std::make_unique<pellavo::LocalPurchaseService>(true, std::vector<pellavo::Product>{}));
    play(board_test::spread_board(3));
    EXPECT_EQ(wild_card().label(), "$0.99");
}

TEST_F(WildCardTest, ABoughtWildCardGoesOnThePileAndCannotBeTakenBack) {
    DataManager::Data.UsedFreeWildCard = true;
    play(board_test::spread_board(3));
    EXPECT_EQ(wild_card().label(), "1,29 €");
    d->bonus_button_script[3]->Click_me();  // a shuffle: a record that a purchase wipes
    wait(3.0);
    // Makes sure there is a record to lose, since the check at the end would pass anyway on an
    // empty history.
    ASSERT_FALSE(d->bonus_uses.empty());
    const std::size_t pile = d->target_deck_cards.size();
    pellavo::tap_object(d->wildCardObj->transform().game_object());
    EXPECT_TRUE(DataManager::IsShowDialog()) << "board taps wait for the store";
    ASSERT_EQ(store().open_purchase(), WildCard::wildcard_product_id);
    store().answer(true);
    // The block on board taps ends with the answer itself, before any time has passed.
    EXPECT_FALSE(DataManager::IsShowDialog());
    wait(1.0);
    EXPECT_EQ(d->target_deck_cards.size(), pile + 1);
    EXPECT_EQ(d->current_deck_card->card_type_selected, card_class::card_type::WildCard);
    EXPECT_TRUE(d->bonus_uses.empty()) << "the history before a purchase is gone";
}

TEST_F(WildCardTest, TwoFailedPurchasesEachShowTheDialogOnce) {
    DataManager::Data.UsedFreeWildCard = true;
    play(board_test::spread_board(3));
    const std::size_t pile = d->target_deck_cards.size();
    // The second round shows that a failure leaves nothing behind that would stop the next
    // purchase or its dialog.
    for (int attempt = 0; attempt < 2; ++attempt) {
        pellavo::tap_object(d->wildCardObj->transform().game_object());
        ASSERT_EQ(store().open_purchase(), WildCard::wildcard_product_id) << attempt;
        store().answer(false, "declined");
        // The same failure told twice shows one dialog.
        wild_card().OnPurchaseFail(WildCard::wildcard_product_id, "declined");
        EXPECT_EQ(failure_dialogs(), 1) << attempt;
        EXPECT_EQ(DialogAction::NumDialogShown(), 1) << attempt;
        auto* dialog = d->dialogOK.get();
        ASSERT_NE(dialog, nullptr);
        bool texts = false;
        for (auto* t : dialog->game_object().get_components_in_children<pellavo::Text>())
            texts |= t->text == "Purchasing Fail";
        EXPECT_TRUE(texts);
        // Gives the dialog time to finish opening before its button is clicked.
        wait(1.2);
        // OK closes it.
        pellavo::Transform& panel = dialog->transform();
        // Clicks whichever direct children carry a button; the others give a null component and
        // are skipped.
        for (int i = 0; i < panel.child_count(); ++i)
            if (auto* b = panel.child(i)->game_object().get_component<pellavo::Button>()) b->click();
        wait(1.0);
        EXPECT_EQ(DialogAction::NumDialogShown(), 0);
        EXPECT_FALSE(DataManager::IsShowDialog());
        EXPECT_EQ(d->target_deck_cards.size(), pile) << "nothing taken";
        EXPECT_EQ(wild_card().label(), "1,29 €");
    }
    // One purchase per tap: the repeated failure call inside the loop did not start another.
    EXPECT_EQ(store().started.size(), 2u);
}

TEST_F(WildCardTest, TheDesktopsTestStoreAsksAndItsAnswerIsThePurchasesOutcome) {
    pellavo::set_purchase_service(make_test_store({{WildCard::wildcard_product_id, "$0.99"}}));
    DataManager::Data.UsedFreeWildCard = true;
    play(board_test::spread_board(3));
    const std::size_t pile = d->target_deck_cards.size();
    // Cancel comes first because it must leave the pile alone; the count taken before the loop
    // then still serves for Confirm.
    for (const char* answer : {"Cancel", "Confirm"}) {
        pellavo::tap_object(d->wildCardObj->transform().game_object());
        wait(1.2);
        pellavo::GameObject* sheet = nullptr;
        // The sheet is found by the name of its parent object, as the dialog list holds other
        // windows too.
        for (const auto& s : DialogAction::shown())
            if (s.dialog && s.dialog->transform().parent()->game_object().name() == "test_store_sheet")
                sheet = &s.dialog->game_object();
        ASSERT_NE(sheet, nullptr) << answer;
        bool marked = false;
        pellavo::Button* chosen = nullptr;
        for (auto* t : sheet->get_components_in_children<pellavo::Text>()) {
            marked |= t->text == kTestStoreBadge;
            // The answer is a text inside its button, so the button sits on the text's parent.
            if (t->text == answer)
                chosen = t->transform().parent()->game_object().get_component<pellavo::Button>();
        }
        EXPECT_TRUE(marked) << "the sheet says it is a test store";
        ASSERT_NE(chosen, nullptr) << answer;
        chosen->click();
        wait(1.2);
        if (std::string(answer) == "Cancel") {
            EXPECT_EQ(failure_dialogs(), 1);
            EXPECT_EQ(d->target_deck_cards.size(), pile);
            // The failure dialog has to be closed here, because board taps wait while a dialog
            // shows and the Confirm round begins with one.
            for (int i = 0; i < d->dialogOK->transform().child_count(); ++i)
                if (auto* b =
                        d->dialogOK->transform().child(i)->game_object().get_component<pellavo::Button>())
                    b->click();
            wait(1.2);
        } else {
            // Exactly one card more than before the loop: Confirm added it and Cancel added none.
            EXPECT_EQ(d->target_deck_cards.size(), pile + 1);
        }
    }
}
