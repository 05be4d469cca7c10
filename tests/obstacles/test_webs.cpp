// Webs: set-up per card type, hits by a joker under chain and by a pair, the tear-away, the
// repair, the undo of a web hit, and the board count that must reach 0 before a board is clear.
#include "obstacles/obstacle_support.hpp"

using namespace obstacle_test;
using card_type = card_class::card_type;
using padlock = card::padlock_model;

TEST_F(ObstacleTest, AJokerHitOnATwoPointWebUnderChainShowsOneAndRefusesASecondTap) {
    play(deck::main_rule::chain, {with(at(0, 2, 4), padlock::web, 2), at(1, 0, 9)}, {{1, 9}, {0, 3}, {2, 8}});
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 2);
    EXPECT_EQ(front_text(0), "2");
    EXPECT_TRUE(front_shown(0));
    set_pile({new_card_class(1, 9), joker()});
    const int sum_before = board_sum();

    tap_card(0);
    EXPECT_EQ(planned_card(0).current_padlock_hp, 1);
    EXPECT_EQ(front_text(0), "1");
    EXPECT_TRUE(active(0)) << "the web card stays";
    EXPECT_EQ(d->current_deck_card->rank, 4) << "the web card's value is the current card";
    EXPECT_EQ(d->current_deck_card.get(), planned_card(0).my_record().get());
    settle();
    EXPECT_EQ(d->target_deck_cards.back()->rank, 4);
    EXPECT_EQ(board_sum(), sum_before - 1) << "the hit point is off the board";

    const int wrong = plays_of("SoundOgg/soundWrongCard");
    tap_card(0);  // the current card has the same rank: refused
    settle();
    EXPECT_EQ(planned_card(0).current_padlock_hp, 1);
    EXPECT_EQ(plays_of("SoundOgg/soundWrongCard"), wrong + 1);
}

TEST_F(ObstacleTest, AOnePointWebIsTornAwayAndTheCardThenPlaysAsAnOpenCard) {
    play(deck::main_rule::chain, {with(at(0, 2, 4), padlock::web, 1), at(1, 0, 9)}, {{1, 9}, {0, 5}, {2, 8}});
    set_pile({new_card_class(1, 9), joker()});
    tap_card(0);
    EXPECT_EQ(planned_card(0).current_padlock_hp, 0);
    advance(0.25);
    EXPECT_TRUE(front_shown(0)) << "the tear-away is still on screen";
    EXPECT_GT(planned_card(0).padlock_front->transform().local_scale().x, 1.0f);
    settle();
    EXPECT_FALSE(front_shown(0));
    EXPECT_FALSE(planned_card(0).padlock_front_text->enabled());
    EXPECT_FLOAT_EQ(planned_card(0).padlock_front->transform().local_scale().x, 1.0f);
    EXPECT_FLOAT_EQ(planned_card(0).padlock_front->color.a, 1.0f);
    EXPECT_TRUE(active(0));

    set_pile({new_card_class(0, 5)});
    tap_card(0);
    settle();
    EXPECT_FALSE(active(0)) << "played like an open card";
    EXPECT_EQ(d->current_deck_card->rank, 4);
}

TEST_F(ObstacleTest, CardsThatAreNotNormalDropTheirDesignedWeb) {
    const card_type types[] = {card_type::WildCard, card_type::KnifeCard, card_type::SnakeCard,
                               card_type::SuitOnlyCard};
    std::vector<card_plan> cards;
    for (int i = 0; i < 4; ++i) {
        card_plan c = with(at(i, 1, 3), padlock::web, 2);
        c.type = types[i];
        cards.push_back(c);
    }
    cards.push_back(with(at(4, 1, 3), padlock::web, 2));
    play(deck::main_rule::chain, cards, {{1, 9}, {0, 3}});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(planned_card(i).padlock_model_selected, padlock::none);
        EXPECT_EQ(planned_card(i).padlock_hp, 0);
        EXPECT_EQ(planned_card(i).current_padlock_hp, 0);
    }
    EXPECT_EQ(planned_card(4).current_padlock_hp, 2);
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 2) << "only the normal card's web counts";
}

TEST_F(ObstacleTest, ABoardIsNotClearedWhileWebHitPointsRemain) {
    // Chain: the 6 plays, the web's 5 takes the pile's 6 (pile-kill), its last hit point goes,
    // and only playing the open card then clears the board.
    play(deck::main_rule::chain, {with(at(0, 0, 4), padlock::web, 1), at(1, 1, 5)}, {{2, 6}, {3, 3}, {1, 6}});
    tap_card(1);
    settle();
    EXPECT_EQ(d->current_total_card_on_board, 1);
    EXPECT_EQ(board_sum(), 2) << "the webbed card and its hit point";
    set_pile({new_card_class(2, 3), new_card_class(3, 5)});
    tap_card(0);  // pile-kill: the 6 flies onto the web
    settle();
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 0);
    EXPECT_EQ(board_sum(), 1) << "the card itself is still there";
    EXPECT_FALSE(d->game_end);
    set_pile({new_card_class(3, 5)});
    tap_card(0);
    settle();
    EXPECT_FALSE(active(0));
    EXPECT_EQ(board_sum(), 0);
}

TEST_F(ObstacleTest, ARepairFromZeroShowsTheWebAgainAndFromOneOnlyChangesTheNumber) {
    play(deck::main_rule::matchSameRank, {with(at(0, 0, 4), padlock::web, 2), at(1, 1, 9)}, {{2, 6}, {3, 3}});
    card& c = planned_card(0);
    c.Damage_padlock();
    c.Damage_padlock();
    settle();
    ASSERT_FALSE(front_shown(0));

    c.Repair_padlock();
    EXPECT_TRUE(front_shown(0));
    EXPECT_TRUE(c.padlock_front_text->enabled());
    EXPECT_EQ(front_text(0), "1");
    EXPECT_FLOAT_EQ(c.padlock_front->transform().local_scale().x, 1.0f);
    EXPECT_FLOAT_EQ(c.padlock_front->color.a, 1.0f);

    c.padlock_front->set_enabled(false);  // a repair above 1 leaves the image alone
    c.Repair_padlock();
    EXPECT_FALSE(front_shown(0));
    EXPECT_EQ(front_text(0), "2");
}

TEST_F(ObstacleTest, ARepairDuringTheTearAwayKeepsTheWebWhole) {
    play(deck::main_rule::matchSameRank, {with(at(0, 0, 4), padlock::web, 1), at(1, 1, 9)}, {{2, 6}, {3, 3}});
    card& c = planned_card(0);
    c.Damage_padlock();
    advance(0.2);
    c.Repair_padlock();
    settle();
    EXPECT_TRUE(front_shown(0));
    EXPECT_FLOAT_EQ(c.padlock_front->transform().local_scale().x, 1.0f);
    EXPECT_FLOAT_EQ(c.padlock_front->color.a, 1.0f);
}

TEST_F(ObstacleTest, UndoingAJokerHitGivesTheWebItsPointAndThePileItsJoker) {
    play(deck::main_rule::chain, {with(at(0, 2, 4), padlock::web, 2), at(1, 0, 9)}, {{1, 9}, {0, 3}, {2, 8}});
    set_pile({new_card_class(1, 9), joker()});
    const int sum_before = board_sum();
    const int padlock_before = d->current_total_padlock_hp_on_board;
    const int cards_before = d->current_total_card_on_board;
    tap_card(0);
    settle();
    ASSERT_EQ(d->current_total_card_on_board, cards_before - 1) << "the hit counts as a card played";
    ASSERT_EQ(d->current_total_padlock_hp_on_board, padlock_before);

    // What the undo step does for a damage_padlock record before the routine finishes it.
    d->lastest_deactivate_board_card = pellavo::Ref<pellavo::GameObject>(&planned_card(0).game_object());
    d->current_target_deck_position -= 1;
    card_record below = d->target_deck_cards[d->target_deck_cards.size() - 2];
    d->New_current_deck_card(below, deck::last_move::damage_padlock, true);
    d->target_deck_cards.pop_back();
    settle();

    EXPECT_EQ(planned_card(0).current_padlock_hp, 2);
    EXPECT_EQ(front_text(0), "2");
    // Each count is back where it was, not only their sum.
    EXPECT_EQ(d->current_total_padlock_hp_on_board, padlock_before);
    EXPECT_EQ(d->current_total_card_on_board, cards_before);
    EXPECT_EQ(board_sum(), sum_before);
    EXPECT_EQ(d->current_deck_card->joker_type_selected, card_class::joker_type::normal);
    EXPECT_TRUE(d->player_can_move);
}

// Under a pairing rule the hit point leaves the board count too; otherwise a board with a web
// could never be cleared.
TEST_F(ObstacleTest, APairingHitLowersTheBoardCountSoTheBoardCanBeCleared) {
    play(deck::main_rule::matchSameRank, {with(at(0, 0, 4), padlock::web, 1), at(1, 1, 4), at(2, 2, 4)},
         {{2, 9}, {3, 3}});
    ASSERT_EQ(board_sum(), 4);
    tap_card(1);
    tap_card(0);  // the pair: the web takes a hit, its partner leaves
    settle();
    EXPECT_TRUE(active(0));
    EXPECT_EQ(planned_card(0).current_padlock_hp, 0);
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 0);
    EXPECT_EQ(board_sum(), 2);

    tap_card(2);
    tap_card(0);  // now an open card: both leave
    settle();
    EXPECT_FALSE(active(0));
    EXPECT_EQ(board_sum(), 0) << "every card and every web is gone";
}

TEST_F(ObstacleTest, TakingBackAPairingHitReturnsThePointToCardAndBoard) {
    play(deck::main_rule::sum13, {with(at(0, 0, 4), padlock::web, 2), at(1, 1, 7)}, {{2, 9}, {3, 3}});
    card& c = planned_card(0);
    c.Damage_padlock();
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 1);
    c.undo_pairing_padlock_hit();
    EXPECT_EQ(c.current_padlock_hp, 2);
    EXPECT_EQ(d->current_total_padlock_hp_on_board, 2);
}

// A board joker picked under a pairing rule hits a web and stays picked; the hit is a move of
// its own, so undoing it (and the moves before it) gives the web its point back.
TEST_F(ObstacleTest, AJokersHitOnAWebUnderAPairingRuleIsTakenBackByUndo) {
    for (auto rule : {deck::main_rule::sum13, deck::main_rule::matchSameRank}) {
        SCOPED_TRACE(static_cast<int>(rule));
        card_plan joker_card = at(1, 100, 0);
        joker_card.joker = card_class::joker_type::normal;
        play(rule, {with(at(0, 0, 4), padlock::web, 2), joker_card, at(2, 1, 7)}, {{2, 9}, {3, 3}});
        DataManager::Data.Golds = 1000000;
        const std::size_t records = d->last_Moves.size();
        tap_card(1);
        tap_card(0);
        settle();
        ASSERT_EQ(planned_card(0).current_padlock_hp, 1);
        ASSERT_EQ(d->current_total_padlock_hp_on_board, 1);
        ASSERT_EQ(d->last_Moves.size(), records + 1) << "the hit has its record";

        d->Undo_last_move();
        settle();
        EXPECT_EQ(planned_card(0).current_padlock_hp, 2);
        EXPECT_EQ(front_text(0), "2");
        EXPECT_EQ(d->current_total_padlock_hp_on_board, 2);
        EXPECT_EQ(d->current_total_card_on_board, 3);
        EXPECT_TRUE(active(1)) << "the joker stayed on the board";
        EXPECT_EQ(d->last_Moves.size(), records);
        TearDown();
        SetUp();
    }
}
