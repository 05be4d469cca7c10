// The knife on the snake and the pile-kill on a web: which snake is taken, the pile after the
// kill with several cards and with one, and both undos.
#include "obstacles/obstacle_support.hpp"
#include "profile/data_manager.hpp"

using namespace obstacle_test;
using card_type = card_class::card_type;
using padlock = card::padlock_model;

namespace {

card_plan typed(card_plan c, card_type t) {
    c.type = t;
    return c;
}

}  // namespace

TEST_F(ObstacleTest, AKnifeTakesTheFirstFreeSnakeAndItsUndoBringsBothBack) {
    play(deck::main_rule::chain,
         {typed(at(0, 0, 3), card_type::KnifeCard), typed(at(1, 0, 3), card_type::SnakeCard),
          typed(at(2, 0, 3), card_type::SnakeCard), at(3, 1, 9)},
         {{1, 6}, {0, 3}});
    const int cards_before = d->current_total_card_on_board;
    const card_record current = d->current_deck_card;
    tap_card(0);
    EXPECT_FALSE(active(0)) << "the knife leaves at once";
    settle();
    EXPECT_FALSE(active(1)) << "the first snake in board order";
    EXPECT_TRUE(active(2));
    EXPECT_EQ(d->current_total_card_on_board, cards_before - 2);
    EXPECT_EQ(d->current_deck_card, current) << "the pile does not change";
    EXPECT_EQ(scores.size(), 1u) << "the snake's spin-out scores, the knife does not";

    d->UndoKnifeCardKillSnakeCard(planned_card(0), planned_card(1));
    settle();
    EXPECT_TRUE(active(0));
    EXPECT_TRUE(active(1));
    EXPECT_EQ(d->current_total_card_on_board, cards_before);
    EXPECT_FLOAT_EQ(planned_card(1).transform().local_scale().x, 1.0f);
    EXPECT_TRUE(d->player_can_move);
}

TEST_F(ObstacleTest, AKnifeIsRefusedWhileTheSnakeIsCovered) {
    play(deck::main_rule::chain,
         {typed(at(0, 0, 3), card_type::KnifeCard), typed(at(1, 0, 3), card_type::SnakeCard), over(1, 2, 9)},
         {{1, 6}, {0, 3}});
    tap_card(0);
    settle();
    EXPECT_TRUE(active(0));
    EXPECT_TRUE(active(1));
    EXPECT_EQ(plays_of("SoundOgg/soundWrongCard"), 1);
}

TEST_F(ObstacleTest, APileKillWithThreePileCardsTakesAHitAndItsUndoPutsTheCardBack) {
    play(deck::main_rule::chain, {with(at(0, 0, 4), padlock::web, 2), at(1, 1, 9)}, {{1, 6}, {0, 3}});
    set_pile({new_card_class(0, 1), new_card_class(1, 8), new_card_class(2, 5)});
    const int streak = DataManager::Streak;
    const int cards_before = d->current_total_card_on_board;
    tap_card(0);
    const card_record flown = d->previous_card;
    EXPECT_EQ(flown->rank, 5);
    EXPECT_EQ(d->current_deck_card->rank, 8) << "the card below becomes current";
    EXPECT_EQ(d->target_deck_cards.size(), 2u);
    // Undo, boosters and wild cards wait for the hit: taken during the flight, they met a pile
    // card in the air and a web not yet hit.
    EXPECT_FALSE(d->player_can_move) << "control waits for the pile-kill to land";
    settle();
    EXPECT_TRUE(d->player_can_move);
    EXPECT_EQ(planned_card(0).current_padlock_hp, 1);
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 1);
    EXPECT_EQ(DataManager::Streak, streak + 1);
    EXPECT_EQ(scores.size(), 1u) << "the hit scores";
    EXPECT_EQ(plays_of("SoundOgg/soundWeb"), 1);

    d->UndoTargetDeckKillCardOnBoard(planned_card(0), flown);
    settle();
    EXPECT_EQ(planned_card(0).current_padlock_hp, 2);
    EXPECT_EQ(front_text(0), "2");
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 2);
    EXPECT_EQ(d->current_total_card_on_board, cards_before);
    ASSERT_EQ(d->target_deck_cards.size(), 3u);
    EXPECT_EQ(d->target_deck_cards.back()->rank, 5) << "the flown card is back on top";
    EXPECT_EQ(d->current_deck_card->rank, 5);
    EXPECT_TRUE(d->player_can_move);
}

// Taking back a pile-kill that drew from the stock puts the drawn card back too: pile and stock
// are as they were before the tap.
TEST_F(ObstacleTest, APileKillOnTheOnlyPileCardDrawsAndItsUndoReturnsTheDrawnCard) {
    // The how-to-play hint would point at the web card again after the undo and hold the stock.
    DataManager::Data.Tutorials.fill(true);
    play(deck::main_rule::chain, {with(at(0, 0, 4), padlock::web, 2), at(1, 1, 9)},
         {{2, 5}, {3, 10}, {0, 7}});
    ASSERT_EQ(d->target_deck_cards.size(), 1u);
    const int left = d->deck_card_left;
    const int position = d->current_deck_position;
    const std::string label = d->deck_card_left_text->text;
    tap_card(0);
    const card_record flown = d->previous_card;
    EXPECT_EQ(d->deck_card_left, left - 1);
    EXPECT_EQ(d->deck_card_left_text->text, std::to_string(left - 2));
    settle();
    EXPECT_EQ(d->current_deck_card->rank, 10) << "the stock's next card is current";
    ASSERT_EQ(d->target_deck_cards.size(), 1u);
    EXPECT_EQ(planned_card(0).current_padlock_hp, 1);

    d->UndoTargetDeckKillCardOnBoard(planned_card(0), flown);
    settle();
    ASSERT_EQ(d->target_deck_cards.size(), 1u);
    EXPECT_EQ(d->target_deck_cards.back()->rank, 5);
    EXPECT_EQ(d->current_deck_card->rank, 5);
    EXPECT_EQ(d->deck_card_left, left);
    EXPECT_EQ(d->current_deck_position, position);
    EXPECT_EQ(d->deck_card_left_text->text, label);
    EXPECT_EQ(planned_card(0).current_padlock_hp, 2);

    draw();  // the drawn card comes again from the stock
    EXPECT_EQ(d->current_deck_card->rank, 10);
}

TEST_F(ObstacleTest, APileKillWithTheStockOutLeavesNoCurrentCardAndItsUndoRestoresThePile) {
    play(deck::main_rule::chain, {with(at(0, 0, 4), padlock::web, 2), at(1, 1, 9)}, {{2, 5}});
    tap_card(0);
    const card_record flown = d->previous_card;
    settle();
    EXPECT_TRUE(d->current_deck_card->is_empty());
    EXPECT_EQ(planned_card(0).current_padlock_hp, 1);
    EXPECT_EQ(d->target_deck_cards.size(), 1u) << "the pile list keeps its entry";

    // The undo gives the pile its card back once, not twice.
    d->UndoTargetDeckKillCardOnBoard(planned_card(0), flown);
    settle();
    ASSERT_EQ(d->target_deck_cards.size(), 1u);
    EXPECT_EQ(d->current_deck_card->rank, 5);
    EXPECT_EQ(planned_card(0).current_padlock_hp, 2);
}

// After a pile-kill a joker's hit on a web flies with the enhanced animation; the stop flag
// the pile-kill set must not cut that flight short.
TEST_F(ObstacleTest, AJokerHitRightAfterAPileKillLandsWithTheEnhancedFlight) {
    play(deck::main_rule::chain,
         {with(at(0, 0, 4), padlock::web, 2), with(at(2, 2, 7), padlock::web, 2), at(4, 1, 9)},
         {{1, 6}, {0, 3}}, [](deck& dk) { dk.enhanced_animation = true; });
    set_pile({joker(), new_card_class(1, 5)});
    const int cards_before = d->current_total_card_on_board;
    tap_card(0);  // pile-kill: the joker is current again at once, while the 6 still flies
    ASSERT_EQ(d->current_deck_card->joker_type_selected, card_class::joker_type::normal);
    tap_card(1);
    settle();
    // With the board's model the hit is queued and flies once the 6 has landed (the old scene
    // flew both at once).
    settle();
    EXPECT_EQ(planned_card(1).current_padlock_hp, 1);
    EXPECT_EQ(d->current_total_card_on_board, cards_before - 1) << "the flight's arrival ran";
    EXPECT_EQ(d->target_new_card->sprite, d->card_deck_sprite[2][7]);
    EXPECT_EQ(d->target_deck_cards.back()->rank, 7);
    EXPECT_TRUE(d->player_can_move);
}
