// The board model under random inputs at random moments (any card, the stock, the pile, every
// booster, the wild cards, undo, and the bombs' clock between them) on boards of each rule with
// each obstacle. After every input: the check said what apply did, no card is on the board and
// gone at once, web hit points never go below 0, the spots stay a permutation, and the coins are
// what the moves paid less what undos took back. Undoing every record gives the first board back.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "../model/model_support.hpp"

using namespace model_test;
using model::Event;
using model::Input;

namespace {

// Four rows of six, each card lying on the two below-left and below-right of it (the last row
// free), with obstacles and special cards scattered by the seed.
model::Board random_board(int rule, std::mt19937& rng) {
    std::vector<Spec> cards;
    std::uniform_int_distribution<int> suit(0, 3), rank(0, 12), roll(0, 19);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 6; ++col) {
            std::vector<int> on;
            if (row < 3) {
                on.push_back((row + 1) * 6 + col);
                if (col + 1 < 6) on.push_back((row + 1) * 6 + col + 1);
            }
            Spec s(suit(rng), rank(rng), on);
            switch (roll(rng)) {
                case 0:
                    s.padlock = rules::kWeb;
                    s.hp = 1 + roll(rng) % 2;
                    break;
                case 1:
                    s.padlock = rules::kBomb;
                    s.hp = 8 + roll(rng);
                    break;
                case 2:
                    s.padlock = rules::kUp;
                    break;
                case 3:
                    s.padlock = rules::kDown;
                    break;
                case 4:
                    s.type = rules::kWildCard;
                    break;
                case 5:
                    s.type = rules::kSuitOnlyCard;
                    break;
                case 6:
                    s.type = rules::kKnifeCard;
                    break;
                case 7:
                    s.type = rules::kSnakeCard;
                    break;
                case 8:
                    s.joker = 1 + roll(rng) % 3;
                    s.suit = s.joker == rules::kNormalJoker ? 100 : 100 + s.joker - 1;
                    break;
                default:
                    break;
            }
            cards.push_back(s);
        }
    std::vector<rules::face> stock;
    for (int i = 0; i < 16; ++i) stock.push_back(f(suit(rng), rank(rng)));
    model::Board b = board(rule, cards, stock, rng());
    b.draw.n = 3;
    b.charges = {1, 1, 1, 1};
    b.wild_free = true;
    b.row = {f(-99, rank(rng)), {100, 0, rules::kNormalType, rules::kNormalJoker}};
    return b;
}

Input random_input(const model::Board& b, std::mt19937& rng) {
    const int n = static_cast<int>(b.cards.size());
    switch (std::uniform_int_distribution<int>(0, 11)(rng)) {
        case 0:
            return stock();
        case 1:
            return pile();
        case 2:
            return bonus(std::uniform_int_distribution<int>(0, 3)(rng));
        case 3:
            return {Input::wild_card, -1};
        case 4:
            return {Input::wild_row, std::uniform_int_distribution<int>(0, 1)(rng)};
        case 5:
            return undo();
        default:
            return card(std::uniform_int_distribution<int>(-1, n)(rng));
    }
}

}  // namespace

TEST(ModelProperty, RandomInputsKeepTheBoardWholeAndUndoGivesItBack) {
    for (int rule : {rules::kChain, rules::kSum13, rules::kMatchSameRank})
        for (unsigned seed = 1; seed <= 200; ++seed) {
            std::mt19937 rng(seed * 31 + static_cast<unsigned>(rule));
            model::Model m(random_board(rule, rng));
            int paid = 0;
            const std::string at = "rule " + std::to_string(rule) + " seed " + std::to_string(seed);
            for (int step = 0; step < 150; ++step) {
                const Input in = random_input(m.board, rng);
                const model::Refusal said = model::check(m, in);
                const model::Events e = model::apply(m, in);
                ASSERT_EQ(e.refused, said) << at << " step " << step << " " << model::input_name(in);
                for (const Event& x : e.list)
                    if (x.kind == Event::coins) paid += x.a;
                // Now and then the clock runs between inputs, mid-move as a player would.
                if (std::uniform_int_distribution<int>(0, 3)(rng) == 0) {
                    model::Events t;
                    model::tick(m, std::uniform_real_distribution<float>(0.0f, 1.5f)(rng), &t);
                }
                const model::Board& b = m.board;
                ASSERT_EQ(b.coins, paid) << at << " step " << step;
                for (const model::Card& c : b.cards) {
                    if (c.padlock == rules::kWeb) {
                        ASSERT_GE(c.hp, 0) << at << " step " << step;
                    }
                }
                if (!b.spot_of.empty()) {
                    const std::set<int> spots(b.spot_of.begin(), b.spot_of.end());
                    ASSERT_EQ(spots.size(), b.cards.size()) << at << " step " << step;
                }
                ASSERT_TRUE(b.pick < 0 || b.cards[static_cast<std::size_t>(b.pick)].active)
                    << at << " step " << step << " " << model::input_name(in);
                ASSERT_LE(b.pos, static_cast<int>(b.stock.size())) << at;
                if (b.exploded) break;
            }
            if (m.board.exploded || m.history.empty()) continue;
            // The board before the first move (the clock may have run before it).
            const model::Board first = m.history.front();
            while (!m.history.empty()) ASSERT_TRUE(model::apply(m, undo()).has(Event::undone)) << at;
            EXPECT_TRUE(same(m.board, first)) << at;
            EXPECT_EQ(m.board.spot_of, first.spot_of) << at;
            EXPECT_EQ(m.board.coins, 0) << at;
        }
}
