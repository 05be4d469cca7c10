// Deal order and timing, the level's board, restarts.
#include <map>

#include "board_support.hpp"

using namespace board_test;
using pellavo::Vec3;

namespace {

// The comparison is strict and the default tolerance is 1e-4 units, so positions that differ only
// by float rounding count as equal.
bool near(Vec3 a, Vec3 b, float eps = 1e-4f) { return pellavo::distance(a, b) < eps; }

}  // namespace

// The expected order compares z first, larger values earlier, then y ascending, then x ascending.
// "back" (z 0.1) leads although its y of 3 is the highest; among the cards at z 0, "mid_low" (y
// -2) comes before "mid_left" although its x of 6 is the largest; x only separates the two cards
// at y 0.
TEST_F(BoardTest, DealOrderIsBackToFrontThenBottomUpThenLeftToRight) {
    auto b = std::make_shared<board::board_template>();
    b->name = "order";
    b->level_script.totalCard = 5;
    // Listed out of order on purpose.
    b->cards = {plain_card("front_high", 0, 2, -0.2f), plain_card("back", 4, 3, 0.1f),
                plain_card("mid_right", 3, 0, 0),      plain_card("mid_left", -3, 0, 0),
                plain_card("mid_low", 6, -2, 0),       plain_card("front_low", 0, -2, -0.2f)};
    build_board(b);
    step();
    std::vector<std::string> order;
    for (auto& r : d->cards_on_board) order.push_back(r->game_object().name());
    EXPECT_EQ(order, (std::vector<std::string>{"back", "mid_low", "mid_left", "mid_right", "front_low",
                                               "front_high"}));
}

TEST_F(BoardTest, TwentyEightCardsLeaveOneByOneAndLandTogetherAt2_45) {
    build_board(spread_board(28));
    step();  // the controller's first frame starts the deal
    // Taken after the step, so the times below count from the frame that began the deal.
    const double deal_start = pellavo::time().time;
    std::vector<Vec3> place(28), corner(28);
    for (int i = 0; i < 28; ++i) {
        place[i] = at(i).my_start_position;  // recorded at the corner by the card's first frame
        corner[i] = at(i).transform().position();
    }
    // -1 marks a card that has not left yet; the loop stores only the first frame in which the
    // card is away from its corner.
    std::vector<double> left(28, -1);
    double landed = -1;
    int landed_together = 0;
    // The limit lies a little past the expected landing. If no landing comes, landed stays -1 and
    // the lower bound below fails instead of the loop running on.
    while (pellavo::time().time - deal_start < 2.6) {
        step();
        const double t = pellavo::time().time - deal_start;
        for (int i = 0; i < 28; ++i)
            if (left[i] < 0 && !near(at(i).transform().position(), corner[i])) left[i] = t;
        if (landed < 0 && d->first_landing_done()) {
            landed = t;
            // Counted in the very frame the landing is first reported, so a card that arrived even
            // one frame later would be missing from the total.
            for (int i = 0; i < 28; ++i)
                landed_together += near(at(i).my_start_position, at(i).transform().position());
        }
    }
    // An event is only noticed at the end of a step, so it can be seen up to one fixed step late;
    // 1e-6 absorbs rounding in the summed time.
    const double frame = pellavo::kFixedStep + 1e-6;
    EXPECT_GE(left[0], 0.05 - 1e-6);
    EXPECT_LE(left[0], 0.05 + frame);
    EXPECT_GE(left[27], 1.4 - 1e-6);
    EXPECT_LE(left[27], 1.4 + frame);
    // Equal times are allowed, since two departures may fall in one frame, but a later card may
    // not leave before an earlier one.
    for (int i = 1; i < 28; ++i) EXPECT_GE(left[i], left[i - 1]) << i;
    EXPECT_GE(landed, 2.45 - 1e-6);
    EXPECT_LE(landed, 2.45 + frame);
    EXPECT_EQ(landed_together, 28) << "every card ran its landing in the same frame";
    (void)place;
}

// Each area spans 20 levels and the board index is the level's place within its area, counted from
// 0: level 45 in area 3 gives 45 - 40 - 1 = 4.
TEST_F(BoardTest, LevelPicksItsBoardFromTheArea) {
    struct Case {
        int level, area, board;
    };
    for (Case c : {Case{1, 1, 0}, Case{20, 1, 19}, Case{21, 2, 0}, Case{40, 2, 19}, Case{45, 3, 4}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // The fixture is set up once per test, so each further case has to restart the engine by
        // hand or it would inherit the previous scene.
        pellavo::Engine::shutdown();
        SetUp();
        auto s = std::make_shared<board::scene_design>();
        s->boards_to_use_selected = deck::boards_to_use::multiple;
        s->show_goals_window_at_start_selected = show_goals_window_at_start::no;
        for (int i = 0; i < 20; ++i) {
            // Each board gets its own stock size, so the stock check below also shows which board
            // was used: board 4 must give 9.
            auto b = spread_board(3, 5 + i);
            b->name = "b" + std::to_string(i);
            s->board_array.push_back(b);
        }
        // Level and area must be set before the scene is built, because the chosen board is
        // checked straight after the build.
        DataManager::Data.CurrentLevel = c.level;
        DataManager::Data.currentArea = c.area;
        build(s);
        EXPECT_EQ(d->current_board, c.board);
        EXPECT_EQ(d->board->game_object().name(), "board_b" + std::to_string(c.board));
        EXPECT_EQ(d->deck_card_left, 5 + c.board) << "the board's LevelScript sets the stock";
        EXPECT_EQ(d->total_card_on_board, 3);
        EXPECT_EQ(pellavo::Engine::world().find("board"), nullptr) << "the scene's board was replaced";
    }
}

TEST_F(BoardTest, FirstLandingFlipsOnceAndFreesNothingBefore) {
    build_board(spread_board(6));
    step();
    // Six cards land 0.05 x 6 + 0.05 + 1 = 1.35 s after the deal began.
    pellavo::Engine::advance(1.3);
    EXPECT_FALSE(d->first_landing_done());
    for (auto& r : d->cards_on_board) EXPECT_FALSE(r->face_up);
    EXPECT_FALSE(d->player_can_move);
    pellavo::Engine::advance(0.1);
    EXPECT_TRUE(d->first_landing_done());
    for (auto& r : d->cards_on_board) {
        EXPECT_TRUE(r->face_up);
        EXPECT_TRUE(near(r->transform().position(), r->my_start_position));
    }
}

TEST_F(BoardTest, RestartWithResetDealsTheSameOrderAgain) {
    build_board(load_fixture("covering"), 10, [](board::scene_design& s) {
        s.distribute_card_metod_for_turn_up_a_covered_card =
            deck::distribute_card_metod::random_roll_for_each_card;
        s.chance_of_turn_up_a_covered_card_at_start = 99;
    });
    deal();
    // The first deal is kept as names and copied positions, not as card references, so it can be
    // compared whatever the restart does to the cards.
    std::vector<std::string> order;
    std::map<std::string, Vec3> places;
    std::map<std::string, std::vector<std::string>> covers;
    for (auto& r : d->cards_on_board) {
        order.push_back(r->game_object().name());
        places[r->game_object().name()] = r->transform().position();
        for (auto& t : r->current_cards_over_me)
            covers[r->game_object().name()].push_back(t->game_object().name());
    }
    // Restart has to switch this card on again; the active_self check below covers it.
    d->cards_on_board[2]->game_object().set_active(false);  // played during the first run
    d->game_started = true;                                 // as after the first flip

    d->Restart(true);
    EXPECT_FALSE(d->game_started);
    EXPECT_FALSE(d->first_landing_done());
    std::vector<std::string> again;
    for (auto& r : d->cards_on_board) {
        again.push_back(r->game_object().name());
        EXPECT_TRUE(r->game_object().active_self());
        if (!r->always_face_up) {
            EXPECT_FALSE(r->face_up);
            EXPECT_FALSE(r->causal_face_up) << "the chance roll is made again at the next deal";
        }
    }
    // Checked before the next deal runs, so the order must already be right when Restart returns.
    EXPECT_EQ(again, order);

    deal();
    for (auto& r : d->cards_on_board) {
        const std::string& n = r->game_object().name();
        EXPECT_TRUE(near(r->transform().position(), places[n])) << n;
        std::vector<std::string> cov;
        for (auto& t : r->current_cards_over_me) cov.push_back(t->game_object().name());
        // For a card with nothing on it, covers[n] creates an empty list, which matches an empty
        // cov.
        EXPECT_EQ(cov, covers[n]) << n;
        EXPECT_TRUE(r->face_up) << n << ": chance 99 turns every card up again";
    }
}

// With a stock of 1 the text reads "0" while deck_cards still holds one card; with 24 it reads
// "23".
TEST_F(BoardTest, StockCountTextShowsOneLessThanTheStock) {
    for (int stock : {1, 24}) {
        pellavo::Engine::shutdown();
        SetUp();
        build_board(spread_board(3), stock);
        step();
        EXPECT_EQ(d->deck_cards.size(), static_cast<std::size_t>(stock));
        EXPECT_EQ(d->deck_card_left_text->text, std::to_string(stock - 1));
    }
}

TEST_F(BoardTest, ControllerHandleReadsNullOnceTheControllerIsGone) {
    build_board(spread_board(3));
    deal();
    ASSERT_EQ(deck::this_deck.get(), d);
    // A separate copy of the handle, so the test covers both a kept copy and the shared one. After
    // the destroy only the handles are read, not d.
    const deck_handle kept = deck::this_deck;
    pellavo::GameObject::destroy(&d->game_object());
    EXPECT_EQ(kept.get(), nullptr) << "a handle kept past the controller's end reads null";
    EXPECT_EQ(deck::this_deck.get(), nullptr);
    step(3);  // whatever of the board still runs finds no board
}
