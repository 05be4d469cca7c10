// The reverse routines that undo drives: a draw taken back into the stock, and a pile card
// brought back after a pairing took it. The undo step's own bookkeeping is done here by hand,
// as the undo button does it.
#include "board/stock_container.hpp"
#include "rules_support.hpp"

using namespace rules_test;

TEST_F(RulesTest, ADrawGoesBackIntoTheStock) {
    // The bookkeeping by hand is the scene's own undo (the switch off); with the board's model
    // the undo record restores the useless-draw count and the model the stock (the Undo tests).
    model_part::set_drives_input(false);
    play(deck::main_rule::chain, {at(0, 0, 5), at(1, 1, 5), at(2, 2, 5)}, {{0, 0}, {1, 9}, {2, 10}, {3, 11}});
    draw();
    draw();
    ASSERT_EQ(d->Unused_card_count(), 2);
    ASSERT_EQ(d->deck_card_left, 2);
    auto* stack = d->stock_container->get_component<stock_container>();
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->shown_count(), d->deck_card_left - 1) << "each draw hides the stack's top";

    // What the undo button does before it hands over to the draw's reverse routine.
    d->deck_card_left += 1;
    d->current_deck_position -= 1;
    d->target_deck_cards.pop_back();
    d->New_current_deck_card(d->target_deck_cards.back(), deck::last_move::ask_new_card_from_deck, true);
    EXPECT_FALSE(d->player_can_move);
    settle_until_can_move(1.0);
    EXPECT_EQ(d->current_deck_card->rank, 9);
    EXPECT_EQ(d->previous_card->rank, 10);
    EXPECT_EQ(d->Unused_card_count(), 1);
    EXPECT_EQ(stack->shown_count(), 2);
    EXPECT_EQ(d->target_new_card->sprite, d->Assign_the_sprite_of_this_card(*d->current_deck_card));
    // The stock-to-pile card has gone back and hidden itself.
    advance(0.5);
    EXPECT_FALSE(d->new_card_anim_sprite->game_object().active_self());
    model_part::reset_drives_input();
}

TEST_F(RulesTest, APairedPileCardComesBack) {
    play(deck::main_rule::matchSameRank, {at(0, 0, 4), at(1, 2, 9)}, {{1, 7}, {3, 4}, {2, 2}});
    draw();
    tap_card(0);
    tap_pile();
    settle();
    ASSERT_EQ(d->current_deck_card->rank, 7);
    ASSERT_EQ(d->target_deck_scrip->garbage_cards.size(), 1u);

    pellavo::start_routine(*d->target_deck_scrip, d->target_deck_scrip->Restore_latest_card());
    EXPECT_FALSE(d->player_can_move);
    settle_until_can_move(1.0);
    EXPECT_TRUE(d->target_deck_scrip->garbage_cards.empty());
    EXPECT_EQ(d->target_deck_cards.size(), 2u);
    EXPECT_EQ(d->current_deck_card->rank, 4);
    EXPECT_FALSE(d->ghost_card->game_object().active_self());
    EXPECT_EQ(d->target_new_card->sprite, d->Assign_the_sprite_of_this_card(*d->current_deck_card));
}

TEST_F(RulesTest, TheStockStackComesInTopFirstAndTakesAddedCards) {
    play(deck::main_rule::chain, {at(0, 0, 5)}, {{0, 0}, {1, 9}, {2, 10}, {3, 11}, {0, 1}});
    auto* stack = d->stock_container->get_component<stock_container>();
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->total_count(), 5);
    EXPECT_EQ(stack->shown_count(), 4);
    const auto& list = stack->stock_list();
    for (int i = 0; i < 4; ++i) {
        const pellavo::Vec3 p = list[static_cast<std::size_t>(i)]->transform().local_position();
        EXPECT_NEAR(p.x, 0.1f * i, 1e-4f);
        EXPECT_NEAR(p.y, 0.0f, 1e-4f) << "entry " << i << " has come in";
        EXPECT_NEAR(p.z, -0.01f * i, 1e-4f);
    }

    // The stack made again comes in from below, the top card first.
    stack->InitStocks(5);
    stack->AnimatingComeIn(4);
    advance(0.1);
    EXPECT_GT(list[3]->transform().local_position().y, -2.0f + 1e-3f);
    EXPECT_NEAR(list[0]->transform().local_position().y, -2.0f, 1e-4f) << "the bottom card waits its turn";
    advance(1.0);
    EXPECT_NEAR(list[0]->transform().local_position().y, 0.0f, 1e-4f);

    // More cards join at the end of the stack, shown by the next count.
    stack->AddMoreCards(3, d->card_back_sprite);
    EXPECT_EQ(stack->total_count(), 8);
    ASSERT_EQ(stack->stock_list().size(), 8u);
    EXPECT_NEAR(stack->stock_list()[6]->transform().local_position().x, 0.4f + 0.1f, 1e-4f);
    stack->updateStocks(7);
    EXPECT_EQ(stack->shown_count(), 7);
}
