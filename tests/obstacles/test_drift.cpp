// Up and down cards: the drift at the first flip and at every draw, the wrap at King and Ace,
// covered cards staying put, and the drift back when a draw is undone.
#include "obstacles/obstacle_support.hpp"

using namespace obstacle_test;
using padlock = card::padlock_model;

TEST_F(ObstacleTest, FreeUpAndDownCardsDriftAtEveryDrawAndBackAtItsUndo) {
    // An up King, a down Ace, and an up 5 under a cover.
    play(deck::main_rule::chain,
         {with(at(0, 0, 12), padlock::up), with(at(1, 1, 0), padlock::down), with(at(2, 2, 4), padlock::up),
          over(2, 3, 9)},
         {{1, 6}, {0, 3}, {2, 8}});
    card& up = planned_card(0);
    card& down = planned_card(1);
    EXPECT_EQ(up.my_rank, 0) << "the first flip already drifts: King to Ace";
    EXPECT_EQ(up.my_record()->rank, 0);
    EXPECT_EQ(down.my_rank, 12) << "Ace to King";
    EXPECT_EQ(planned_card(2).my_rank, 4) << "a covered card does not drift";
    EXPECT_TRUE(front_shown(0));
    EXPECT_EQ(plays_of("SoundOgg/soundUp"), 1);
    EXPECT_EQ(plays_of("SoundOgg/soundDown"), 1);
    settle();
    EXPECT_EQ(up.my_face->sprite, d->card_deck_sprite[0][0]);
    EXPECT_FLOAT_EQ(up.my_face->color.a, 0.0f) << "the fade is back to a plain face";

    draw();
    EXPECT_EQ(up.my_rank, 1);
    EXPECT_EQ(down.my_rank, 11);
    EXPECT_EQ(planned_card(2).my_rank, 4);

    d->UndoRunningPadlockCards();
    EXPECT_EQ(up.my_rank, 0);
    EXPECT_EQ(down.my_rank, 12);
    EXPECT_EQ(planned_card(2).my_rank, 4);
    EXPECT_EQ(plays_of("SoundOgg/soundUp"), 3) << "the down card's way back sounds like going up";
}
